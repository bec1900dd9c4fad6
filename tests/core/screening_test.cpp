// SPDX-License-Identifier: MIT

#include "protocol/screening.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/messages.h"

namespace tesk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A datagram of the given length: the type in bytes 0-1, then bytes that
// differ from their neighbours, so that a misplaced copy shows.
Bytes MakeDatagram(std::uint8_t typeLow, std::uint8_t typeHigh, std::size_t length) {
  Bytes b(length);
  for (std::size_t i = 0; i < length; ++i) b[i] = static_cast<std::uint8_t>(i * 5 + 1);
  if (length > 0) b[0] = typeLow;
  if (length > 1) b[1] = typeHigh;
  return b;
}

struct Case {
  const char* name;
  std::uint8_t typeLow;
  std::uint8_t typeHigh;
  std::size_t length;
  int expectedEvent;         // 0: dropped
  std::size_t expectedSize;  // of the heap block
};

const Case kCases[] = {
    // Every accepted pair.
    {"short announce", 1, 0, 76, ID_UNIT_ANNOUNCE, 84},
    {"long announce", 1, 0, 84, ID_UNIT_ANNOUNCE, 84},
    {"status reply", 50, 0, 392, ID_UNIT_STATUS, 392},
    {"zone table", 66, 0, 604, ID_ZONE_TABLE, 604},
    {"long zone table", 68, 0, 1052, ID_ZONE_TABLE_LONG, 1052},
    // One byte off either way.
    {"announce of 75", 1, 0, 75, 0, 0},
    {"announce of 77", 1, 0, 77, 0, 0},
    {"announce of 80", 1, 0, 80, 0, 0},
    {"announce of 83", 1, 0, 83, 0, 0},
    {"announce of 85", 1, 0, 85, 0, 0},
    {"status of 391", 50, 0, 391, 0, 0},
    {"status of 393", 50, 0, 393, 0, 0},
    {"zone table of 603", 66, 0, 603, 0, 0},
    {"zone table of 605", 66, 0, 605, 0, 0},
    {"long zone table of 1051", 68, 0, 1051, 0, 0},
    {"long zone table of 1053", 68, 0, 1053, 0, 0},
    // Outside the lengths the listener looks at.
    {"announce type, 15 bytes", 1, 0, 15, 0, 0},
    {"announce type, 2 bytes", 1, 0, 2, 0, 0},
    {"one byte", 1, 0, 1, 0, 0},
    {"empty", 0, 0, 0, 0, 0},
    {"1500 bytes", 68, 0, 1500, 0, 0},
    // The right length under the wrong type.
    {"zone table type at the long size", 66, 0, 1052, 0, 0},
    {"long zone table type at the short size", 68, 0, 604, 0, 0},
    {"status type at the announce size", 50, 0, 84, 0, 0},
    {"announce type at the status size", 1, 0, 392, 0, 0},
    {"own discovery request", 3, 0, 76, 0, 0},
    {"status request", 49, 0, 16, 0, 0},
    {"set network", 5, 0, 266, 0, 0},
    {"set zones", 71, 0, 604, 0, 0},
    {"set zones long", 72, 0, 1052, 0, 0},
    {"type 0 at the announce size", 0, 0, 84, 0, 0},
    {"type 2 at the announce size", 2, 0, 84, 0, 0},
    // The type is 16 bits, little-endian: a set high byte is another type.
    {"type 0x0101 at the announce size", 1, 1, 84, 0, 0},
    {"type 0x0100 at the announce size", 0, 1, 84, 0, 0},
    {"type 0x3200 at the status size", 0, 50, 392, 0, 0},
    {"type 0xFF32 at the status size", 50, 0xFF, 392, 0, 0},
};

TEST(Screen, AcceptanceTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Bytes datagram = MakeDatagram(c.typeLow, c.typeHigh, c.length);
    const Screened s = Screen(datagram.data(), datagram.size());
    EXPECT_EQ(s.eventId, c.expectedEvent);
    if (c.expectedEvent == 0) {
      EXPECT_EQ(s.kind, nullptr);
      EXPECT_FALSE(s.block);
      EXPECT_EQ(s.block.size(), 0u);
      continue;
    }
    ASSERT_TRUE(s.block);
    ASSERT_NE(s.kind, nullptr);
    // The kind names the datagram's own type, so that a receiver with no
    // window needs no event ids to tell replies apart.
    EXPECT_EQ(s.kind->type, c.typeLow | (c.typeHigh << 8));
    EXPECT_EQ(s.kind->eventId, c.expectedEvent);
    ASSERT_EQ(s.block.size(), c.expectedSize);
    // The received bytes at the block's start, zeros after them.
    for (std::size_t i = 0; i < c.expectedSize; ++i) {
      const std::uint8_t expected = i < c.length ? datagram[i] : 0x00;
      ASSERT_EQ(s.block.data()[i], expected) << "block byte " << i;
    }
  }
}

TEST(Screen, ShortAnnounceIsWidenedWithAZeroTail) {
  Bytes datagram(76, 0xAB);
  datagram[0] = 0x01;
  datagram[1] = 0x00;
  const Screened s = Screen(datagram.data(), datagram.size());
  ASSERT_EQ(s.eventId, ID_UNIT_ANNOUNCE);
  ASSERT_EQ(s.block.size(), 84u);
  for (std::size_t i = 2; i < 76; ++i) EXPECT_EQ(s.block.data()[i], 0xAB) << "byte " << i;
  const std::uint8_t tail[8] = {
      0x00, 0x00,  // 76: bootloader version
      0x00, 0x00,  // 78: software version
      0x00, 0x00,  // 80: time zone version
      0x00,        // 82: IP mode
      0x00,        // 83
  };
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ(s.block.data()[76 + i], tail[i]) << "byte " << 76 + i;
}

TEST(Screen, BlockIsACopyOfTheReceiveBuffer) {
  Bytes buffer = MakeDatagram(50, 0, 392);
  const Screened s = Screen(buffer.data(), buffer.size());
  ASSERT_TRUE(s.block);
  ASSERT_NE(s.block.data(), buffer.data());
  const Bytes before(s.block.data(), s.block.data() + s.block.size());
  // The listener reuses its buffer for the next datagram.
  std::fill(buffer.begin(), buffer.end(), 0x00);
  EXPECT_EQ(Bytes(s.block.data(), s.block.data() + s.block.size()), before);
}

TEST(Screen, ReadsOnlyInsideTheGivenBytes) {
  // Exactly sized heap copies, so that a look past the end is a sanitizer
  // error: a screen that reads the type before checking the length, or
  // copies the table's size rather than the received one.
  for (const std::size_t length : {0u, 1u, 15u, 75u, 76u, 391u}) {
    SCOPED_TRACE("length " + std::to_string(length));
    const Bytes exact = MakeDatagram(length == 76 ? 1 : 50, 0, length);
    const Screened s = Screen(length ? exact.data() : nullptr, exact.size());
    EXPECT_EQ(s.eventId, length == 76 ? ID_UNIT_ANNOUNCE : 0);
  }
}

}  // namespace
}  // namespace tesk
