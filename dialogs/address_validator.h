// SPDX-License-Identifier: MIT

// The validator of every address field in the settings dialogs.
#pragma once

#include <wx/valtext.h>

// Lets only digits and "." be typed, like any include-list text validator,
// and on OK also refuses a field that is not four dot-separated numbers from
// 0 to 255. The address parser quietly turns a slip such as 300.1.2.3 or
// 10.0.0 into some other address, and a unit sent that address may never be
// reached again; so a malformed enabled field keeps the dialog open, with
// the toolkit's usual validation message naming the field. A disabled field
// is not checked, as with every text validator.
class CAddressValidator : public wxTextValidator {
 public:
  // `fieldName` is the field's caption as the operator sees it.
  explicit CAddressValidator(const wxString& fieldName);
  CAddressValidator(const CAddressValidator& other);

  wxObject* Clone() const override { return new CAddressValidator(*this); }
  wxString IsValid(const wxString& text) const override;

 private:
  wxString m_fieldName;
};
