// SPDX-License-Identifier: MIT

// --dry-run: the datagrams a command would send, taken from the transport's
// own seam, so that what is printed is what the send routines would put on
// the wire, destination and broadcast permission included.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ctl/found_unit.h"

namespace tesk::ctl {

struct Captured {
  std::uint32_t address;  // the destination the routine chose
  std::uint16_t port;
  bool broadcast;
  Bytes bytes;
};

// Runs `send` with the transport's primitive replaced by one that only
// records; returns what it recorded. Nothing reaches a socket.
std::vector<Captured> CaptureSends(const std::function<void()>& send);

// "to 10.77.1.20 port 11110, 16 bytes: 7700..." (and ", broadcast" when the
// routine would set broadcast permission).
std::string DescribeDatagram(const Captured& datagram);

std::string Hex(const Bytes& bytes);

}  // namespace tesk::ctl
