// SPDX-License-Identifier: MIT

// Any text in an address field: the parser and the well-formedness check.
//
// The input bytes become text twice, as UTF-8 (what a paste from another
// program gives) and as Latin-1 (every byte one character, so no input is
// lost to invalid UTF-8). Each text is parsed and checked, the parser is
// compared with a model built on the C library's own conversion, and every
// address value taken from the input must survive formatting and parsing.

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "tests/fuzz/fuzz_check.h"
#include "units/address.h"
#include "units/format.h"

namespace {

using tesk::fuzz::Fold;

// One part converted as wcstoul converts it where unsigned long is 32 bits
// wide: a minus sign negates modulo 2^32, anything above 4294967295 fails.
bool ModelPart(const std::wstring& part, std::uint32_t* value) {
  std::size_t i = 0;
  while (i < part.size() && std::iswspace(static_cast<wint_t>(part[i]))) ++i;
  bool negative = false;
  if (i < part.size() && (part[i] == L'+' || part[i] == L'-')) negative = part[i++] == L'-';
  // The C library reads the digits; a second sign or a blank here is not one.
  if (i == part.size() || !(part[i] >= L'0' && part[i] <= L'9')) return false;
  const wchar_t* begin = part.c_str() + i;
  wchar_t* end = nullptr;
  errno = 0;
  const unsigned long long v = std::wcstoull(begin, &end, 10);
  if (errno == ERANGE || v > 0xFFFFFFFFull) return false;
  if (static_cast<std::size_t>(end - part.c_str()) != part.size()) return false;  // left over
  const auto low = static_cast<std::uint32_t>(v);
  *value = negative ? 0u - low : low;
  return true;
}

std::uint32_t ModelParse(const std::wstring& text) {
  std::wstring rest = text;
  std::uint8_t bytes[4];
  for (std::uint8_t& byte : bytes) {
    const std::size_t dot = rest.find(L'.');
    const std::wstring part = rest.substr(0, dot);
    rest = dot == std::wstring::npos ? std::wstring() : rest.substr(dot + 1);
    std::uint32_t value = 0;
    if (!ModelPart(part, &value)) return 0;
    byte = static_cast<std::uint8_t>(value);
  }
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Four dot-separated runs of ASCII digits, each at most 255.
bool ModelWellFormed(const std::wstring& text) {
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find(L'.', start);
    const std::wstring part = text.substr(start, dot == std::wstring::npos ? dot : dot - start);
    if (part.empty()) return false;
    unsigned value = 0;
    for (const wchar_t c : part) {
      if (c < L'0' || c > L'9') return false;
      value = value * 10 + static_cast<unsigned>(c - L'0');
      if (value > 255) return false;
    }
    ++parts;
    if (dot == std::wstring::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

bool InCharacterList(const wxString& text) {
  const wxArrayString& allowed = tesk::AddressCharacters();
  for (const wxUniChar c : text) {
    if (allowed.Index(wxString(c)) == wxNOT_FOUND) return false;
  }
  return true;
}

void CheckText(const wxString& text) {
  const std::wstring wide = text.ToStdWstring();
  const std::uint32_t parsed = tesk::ParseAddress(text);
  const bool wellFormed = tesk::IsWellFormedAddress(text);
  FUZZ_CHECK(parsed == ModelParse(wide));
  FUZZ_CHECK(wellFormed == ModelWellFormed(wide));
  if (wellFormed) {
    // What the dialog accepts it must also parse, and show again as typed
    // but for leading zeros.
    FUZZ_CHECK(InCharacterList(text));
    const wxString shown = tesk::FormatAddress(parsed);
    FUZZ_CHECK(tesk::IsWellFormedAddress(shown));
    FUZZ_CHECK(tesk::ParseAddress(shown) == parsed);
  }
  Fold(parsed);
  Fold(wellFormed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  CheckText(wxString::FromUTF8(bytes, size));
  CheckText(wxString(bytes, wxConvISO8859_1, size));

  // Every address value formats to a well-formed text that parses back. The
  // first few words are values enough; formatting is what costs here.
  for (std::size_t i = 0; i + 4 <= size && i < 16; i += 4) {
    std::uint32_t value;
    std::memcpy(&value, data + i, sizeof value);
    const wxString shown = tesk::FormatAddress(value);
    FUZZ_CHECK(tesk::IsWellFormedAddress(shown));
    FUZZ_CHECK(tesk::ParseAddress(shown) == value);
    Fold(shown);
  }
  return 0;
}
