// SPDX-License-Identifier: MIT

// Any bytes as a host name field or a legend, and any character typed into
// a legend, under the C locale (as CI runs) and under a UTF-8 locale (as a
// desktop does). The first input byte picks the locale; the rest is the text.

#include <clocale>
#include <cstring>
#include <vector>

#include "protocol/narrow_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using tesk::fuzz::Fold;

locale_t g_locales[2];

void CheckHostName(const std::uint8_t* field, std::size_t size, bool plainC) {
  const wxString name = tesk::DecodeHostName(field, size);
  const void* nul = size ? std::memchr(field, 0, size) : nullptr;
  const std::size_t length =
      nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - field) : size;
  // A name is never lost: any byte before the first NUL shows.
  FUZZ_CHECK(name.empty() == (length == 0));
  FUZZ_CHECK(name.length() <= length);
  bool ascii = true;
  for (std::size_t i = 0; i < length; ++i) ascii = ascii && field[i] < 0x80;
  if (ascii || plainC) {
    // One character per byte, each the byte's own value.
    FUZZ_CHECK(name.length() == length);
    for (std::size_t i = 0; i < length; ++i) FUZZ_CHECK(name[i].GetValue() == field[i]);
  }
  Fold(name);
}

void CheckLegend(const std::uint8_t* bytes, std::size_t size) {
  const wxString legend = tesk::DecodeLegend(bytes, size);
  FUZZ_CHECK(legend.length() == size);  // one character per byte, whatever it is
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t back = tesk::EncodeLegendChar(legend[i]);
    if (bytes[i] < 0x80) FUZZ_CHECK(legend[i].GetValue() == bytes[i]);
    // Nothing is lost on the way back, whatever the locale made of the byte.
    FUZZ_CHECK(back == bytes[i]);
    Fold(back);
  }
  Fold(legend);
}

// A character the operator typed: the byte it is sent as must read back as
// that same character, unless it went as the '?' that stands for "cannot".
void CheckTyped(wxUniChar c) {
  const std::uint8_t byte = tesk::EncodeLegendChar(c);
  if (c.GetValue() < 0x80) FUZZ_CHECK(byte == c.GetValue());
  if (byte != '?') FUZZ_CHECK(tesk::DecodeLegend(&byte, 1)[0] == c);
  Fold(byte);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_locales[0] = newlocale(LC_ALL_MASK, "C", nullptr);
  g_locales[1] = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
  if (!g_locales[0] || !g_locales[1]) {
    std::fprintf(stderr, "the C and C.UTF-8 locales are needed\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool plainC = (data[0] & 1) == 0;
  uselocale(g_locales[plainC ? 0 : 1]);
  // Copies of their own size, so that a read past the end is caught.
  const std::vector<std::uint8_t> text(data + 1, data + size);

  CheckHostName(text.data(), text.size(), plainC);
  CheckLegend(text.data(), text.size());
  for (const wxUniChar c :
       wxString::FromUTF8(reinterpret_cast<const char*>(text.data()), text.size())) {
    CheckTyped(c);
  }
  for (std::size_t i = 0; i + 4 <= text.size(); i += 4) {
    std::uint32_t value;
    std::memcpy(&value, text.data() + i, sizeof value);
    CheckTyped(wxUniChar(value));
  }
  uselocale(LC_GLOBAL_LOCALE);
  return 0;
}
