// SPDX-License-Identifier: MIT

// Sending one command to one unit: the send routine is the one the message
// catalogue gives its type, so no caller picks a routine of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tesk {

// Sends a command built for one unit to the address the unit announced
// (network order, as held): 0.0.0.0 reaches it by broadcast, as the routine
// for the type says. Sends nothing and returns false when the type is not a
// command to a unit, the length is not the catalogue's for it, or the bytes
// do not begin with the type; otherwise returns what the routine returns.
bool SendCommand(std::uint16_t type, const std::uint8_t* data, std::size_t length,
                 std::uint32_t unitAddress);

// The same for any contiguous bytes with data() and size() (std::array,
// std::vector).
template <typename Bytes>
bool SendCommand(std::uint16_t type, const Bytes& bytes, std::uint32_t unitAddress) {
  return SendCommand(type, bytes.data(), bytes.size(), unitAddress);
}

}  // namespace tesk
