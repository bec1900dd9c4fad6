// SPDX-License-Identifier: MIT

#include "units/address.h"

#include <wx/crt.h>

#include "protocol/messages.h"

namespace tesk {
namespace {

constexpr std::uint64_t kMaxConverted = 0xFFFFFFFFu;

// One part as wcstoul converts it in base 10 where unsigned long is 32 bits
// wide (the width units' tools have always parsed with): leading white space
// and a sign accepted, at least one digit, nothing left over, no value above
// 4294967295; a minus sign negates modulo 2^32.
bool ConvertPart(const wxString& part, std::uint32_t* value) {
  auto it = part.begin();
  const auto end = part.end();
  while (it != end && wxIsspace(*it)) ++it;
  bool negative = false;
  if (it != end && (*it == '+' || *it == '-')) {
    negative = *it == '-';
    ++it;
  }
  if (it == end) return false;
  std::uint64_t magnitude = 0;
  for (; it != end; ++it) {
    const wxUniChar c = *it;
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c.GetValue() - '0');
    if (magnitude > kMaxConverted) return false;
  }
  const auto v = static_cast<std::uint32_t>(magnitude);
  *value = negative ? static_cast<std::uint32_t>(0u - v) : v;
  return true;
}

}  // namespace

std::uint32_t ParseAddress(const wxString& text) {
  wxString rest = text;
  std::uint8_t bytes[4];
  for (std::uint8_t& byte : bytes) {
    wxString after;
    const wxString part = rest.BeforeFirst('.', &after);
    rest = after;
    std::uint32_t value = 0;
    if (!ConvertPart(part, &value)) return 0;
    byte = static_cast<std::uint8_t>(value);  // no range check: 300 gives 44
  }
  return ReadAddress(bytes);
}

bool IsWellFormedAddress(const wxString& text) {
  int parts = 0;
  int digits = 0;
  unsigned value = 0;
  for (const wxUniChar c : text) {
    if (c == '.') {
      if (digits == 0 || ++parts == 4) return false;
      digits = 0;
      value = 0;
      continue;
    }
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c.GetValue() - '0');
    if (value > 255) return false;
    ++digits;
  }
  return digits > 0 && parts == 3;
}

const wxArrayString& AddressCharacters() {
  static const wxArrayString characters = [] {
    wxArrayString list;
    for (const char* c : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "."}) list.Add(c);
    return list;
  }();
  return characters;
}

}  // namespace tesk
