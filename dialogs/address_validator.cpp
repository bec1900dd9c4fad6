// SPDX-License-Identifier: MIT

#include "dialogs/address_validator.h"

#include <wx/intl.h>

#include "units/address.h"

CAddressValidator::CAddressValidator(const wxString& fieldName)
    : wxTextValidator(wxFILTER_INCLUDE_CHAR_LIST), m_fieldName(fieldName) {
  SetIncludes(tesk::AddressCharacters());
}

CAddressValidator::CAddressValidator(const CAddressValidator& other)
    : wxTextValidator(other), m_fieldName(other.m_fieldName) {}

wxString CAddressValidator::IsValid(const wxString& text) const {
  // A stray character is reported in the toolkit's own words, with the
  // field's name in front: several fields look alike.
  const wxString characters = wxTextValidator::IsValid(text);
  if (!characters.empty()) return m_fieldName + ": " + characters;
  if (!tesk::IsWellFormedAddress(text)) {
    return wxString::Format(
        _("%s: '%s' is not an IPv4 address.\n\nEnter four numbers from 0 to 255 separated by "
          "periods, for example 10.1.0.100."),
        m_fieldName, text);
  }
  return wxString();
}
