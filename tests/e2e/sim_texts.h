// SPDX-License-Identifier: MIT

// What both end-to-end programs need to say about the simulated fleet in the
// texts the tools print: a unit's MAC and an 8-bit host name, written here
// from the fleet file's own bytes rather than through the tools' formatters,
// so that a fault in those shows.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/unitsim/fleet.h"

namespace tesk::test {

inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Latin-1 bytes, as a fleet file holds and a unit sends an 8-bit host name,
// to UTF-8: what the tools show for them when the system's conversion gives
// up on such bytes.
inline std::string Utf8(const std::string& latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

inline std::string Mac(const sim::SimUnit& u) {
  char text[18];
  const auto& m = u.announce.mac;
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4],
                m[5]);
  return text;
}

}  // namespace tesk::test
