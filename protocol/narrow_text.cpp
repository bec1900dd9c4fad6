// SPDX-License-Identifier: MIT

#include "protocol/narrow_text.h"

#include <wx/strconv.h>

#include <climits>
#include <cstring>
#include <cwchar>

namespace tesk {

wxString DecodeHostName(const std::uint8_t* field, std::size_t size) {
  // memchr may not be handed a null pointer, even for no bytes at all.
  if (field == nullptr || size == 0) return wxString();
  const char* bytes = reinterpret_cast<const char*>(field);
  const void* nul = std::memchr(bytes, 0, size);
  const std::size_t length = nul ? static_cast<const char*>(nul) - bytes : size;
  if (length == 0) return wxString();

  wxString name(bytes, wxConvLibc, length);
  if (name.empty()) {
    // The locale could not read it: keep every byte, one character each.
    name = wxString(bytes, wxConvISO8859_1, length);
  }
  return name;
}

wxString DecodeLegend(const std::uint8_t* bytes, std::size_t length) {
  wxString legend;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t byte = bytes[i];
    if (byte < 0x80) {
      legend += static_cast<wchar_t>(byte);
      continue;
    }
    // The C library's own reader, which says when it cannot: the toolkit's
    // gives "?" for a lone byte under UTF-8.
    const char narrow = static_cast<char>(byte);
    wchar_t wide = 0;
    std::mbstate_t state{};
    const std::size_t n = std::mbrtowc(&wide, &narrow, 1, &state);
    // A byte the locale cannot read alone (any under C, or a UTF-8 one) is
    // the character of its own number, as in a host name, so that it shows
    // and goes back unchanged.
    legend += static_cast<wchar_t>(n == 1 ? wide : byte);
  }
  return legend;
}

std::uint8_t EncodeLegendChar(wxUniChar c) {
  const wxUniChar::value_type value = c.GetValue();
  if (value < 0x80) return static_cast<std::uint8_t>(value);
  char narrow[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(narrow, static_cast<wchar_t>(value), &state);
  if (n == 1) return static_cast<std::uint8_t>(narrow[0]);
  // No single byte in the locale (or none at all): a character up to U+00FF
  // is the byte of its number, the way back of a byte the locale could not
  // read.
  return value <= 0xFF ? static_cast<std::uint8_t>(value) : static_cast<std::uint8_t>('?');
}

}  // namespace tesk
