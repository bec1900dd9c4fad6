// SPDX-License-Identifier: MIT

#include "protocol/messages.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(CommandHeader, ShortCommandIsTypeZeroesAndUnitId) {
  const UnitId id{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const auto command = BuildShortCommand(MSG_GET_STATUS, id);
  // The type 49 goes low byte first into bytes 0-1, bytes 2-3 stay zero, and the identifier fills
  // bytes 4-15 in its given order.
  const std::array<std::uint8_t, 16> expected{49, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(command, expected);
}

TEST(CommandHeader, EveryShortCommandDiffersOnlyInItsType) {
  struct Case {
    const char* name;
    std::uint16_t type;
    std::uint8_t low;
    std::uint8_t high;
  };
  // The named types all fit in one byte, so a writer that dropped the high byte would pass those
  // rows; only 0x1234 makes it fail.
  const Case cases[] = {
      {"status request", MSG_GET_STATUS, 0x31, 0x00},
      {"zone table request", MSG_GET_ZONES, 0x41, 0x00},
      {"long zone table request", MSG_GET_ZONES_LONG, 0x43, 0x00},
      {"firmware mode", MSG_FIRMWARE_MODE, 0x66, 0x00},
      {"reboot", MSG_REBOOT, 0x77, 0x00},
      {"type above one byte", 0x1234, 0x34, 0x12},  // shows the byte order
  };
  // The high digit marks the word and the low digit the place within it, so bytes swapped inside a
  // word or between words show.
  const UnitId id{0xF1, 0xF2, 0xF3, 0xF4, 0xE1, 0xE2, 0xE3, 0xE4, 0xD1, 0xD2, 0xD3, 0xD4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array<std::uint8_t, 16> expected{
        c.low, c.high,              // type, little-endian
        0x00,  0x00,                // zero
        0xF1,  0xF2,   0xF3, 0xF4,  // identifier word 1
        0xE1,  0xE2,   0xE3, 0xE4,  // word 2
        0xD1,  0xD2,   0xD3, 0xD4,  // word 3
    };
    EXPECT_EQ(BuildShortCommand(c.type, id), expected);
  }
}

TEST(CommandHeader, HeaderZeroFillsTheWholeBuffer) {
  std::array<std::uint8_t, kSetNtpSize> buffer;
  // A nonzero fill, so that a byte the header writer leaves untouched fails the check below.
  buffer.fill(0xEE);
  // The zero identifier leaves the type's low byte as the only nonzero one, so a single loop
  // covers header and payload.
  WriteCommandHeader(buffer.data(), buffer.size(), MSG_SET_NTP, UnitId{});
  EXPECT_EQ(buffer[0], 55);
  for (std::size_t i = 1; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0) << "byte " << i;
}

TEST(Discovery, IsTypeThreeThen75Zeroes) {
  const auto request = BuildDiscoverRequest();
  ASSERT_EQ(request.size(), 76u);
  EXPECT_EQ(request[0], 0x03);
  // Starting at 1 also checks the type's high byte.
  for (std::size_t i = 1; i < request.size(); ++i) ASSERT_EQ(request[i], 0) << "byte " << i;
}

}  // namespace
}  // namespace tesk
