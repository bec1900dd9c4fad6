// SPDX-License-Identifier: MIT

// Screening of received datagrams: the only ones that leave the listener.
//
// Kept apart from the thread so that it can be fed any bytes directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/block.h"
#include "protocol/catalogue.h"

namespace tesk {

struct Screened {
  const MessageKind* kind = nullptr;  // what the datagram is; null when it is dropped
  int eventId = 0;                    // the listener event it is raised as; 0 when dropped
  Block block;                        // the heap copy, of exactly the catalogue's length
};

// Accepts exactly the catalogue's unit-to-program types at their lengths. An
// accepted datagram is copied into one heap block (a 76-byte announce into a
// zero-filled 84-byte block); a dropped one allocates nothing.
Screened Screen(const std::uint8_t* data, std::size_t length);

}  // namespace tesk
