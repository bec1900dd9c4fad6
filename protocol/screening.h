// Screening of received datagrams: the only ones that leave the listener.
//
// Kept apart from the thread so that it can be fed any bytes directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/block.h"

namespace tesk {

// Listener event ids, raised on the main window as menu commands.
enum ListenerEventId {
  ID_UNIT_ANNOUNCE = 1000,
  ID_UNIT_STATUS = 1001,
  ID_ZONE_TABLE = 1002,
  ID_ZONE_TABLE_LONG = 1003,
};

struct Screened {
  int eventId = 0;  // 0 when the datagram is dropped
  Block block;      // the heap copy, of exactly the acceptance table's size
};

// Looks the datagram's type and length up in the acceptance table. An
// accepted datagram is copied into one heap block (a 76-byte announce into a
// zero-filled 84-byte block); a dropped one allocates nothing.
Screened Screen(const std::uint8_t* data, std::size_t length);

}  // namespace tesk
