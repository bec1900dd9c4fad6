// SPDX-License-Identifier: MIT

#include "ctl/printable.h"

#include <cstdio>

namespace tesk::ctl {
namespace {

// Copies a string byte by byte, escaping C0 controls, DEL, backslashes and two-byte C1 characters
// and leaving other bytes as they came, UTF-8 or not.
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kC1Lead = 0xC2;  // U+0080-U+00BF in UTF-8: C2 80 to C2 BF
constexpr unsigned char kC1Last = 0x9F;  // the second byte of U+009F

std::string Hex(const char* format, unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string Printable(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == kDelete) {
      out += Hex("\\x%02x", c);
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == kC1Lead && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= kC1Last) {
      out += Hex("\\u%04x", static_cast<unsigned char>(utf8[i + 1]));
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace tesk::ctl
