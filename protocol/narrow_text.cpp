#include "protocol/narrow_text.h"

#include <wx/strconv.h>

#include <cstring>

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
    const char narrow = static_cast<char>(byte);
    wchar_t wide[2] = {0, 0};
    const size_t n = wxConvLibc.ToWChar(wide, 2, &narrow, 1);
    legend += (n == 1) ? wxString(wide[0]) : wxString("?");
  }
  return legend;
}

std::uint8_t EncodeLegendChar(wxUniChar c) {
  if (c.GetValue() < 0x80) return static_cast<std::uint8_t>(c.GetValue());
  const wchar_t wide = static_cast<wchar_t>(c.GetValue());
  char narrow[8];
  const size_t n = wxConvLibc.FromWChar(narrow, sizeof narrow, &wide, 1);
  return n == 1 ? static_cast<std::uint8_t>(narrow[0]) : static_cast<std::uint8_t>('?');
}

}  // namespace tesk
