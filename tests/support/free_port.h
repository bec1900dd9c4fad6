// SPDX-License-Identifier: MIT

// A UDP port of this machine that no socket held a moment ago, for a test
// that binds a port of its own instead of the unit port.
#pragma once

#include <cstdint>

namespace tesk::test {

// Lets the system pick a port on every local address and gives it back; 0
// when the system would not.
std::uint16_t FreeUdpPort();

}  // namespace tesk::test
