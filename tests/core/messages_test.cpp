#include "protocol/messages.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(CommandHeader, ShortCommandIsTypeZeroesAndUnitId) {
  const UnitId id{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const auto command = BuildShortCommand(MSG_GET_STATUS, id);
  const std::array<std::uint8_t, 16> expected{49, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(command, expected);
}

TEST(CommandHeader, HeaderZeroFillsTheWholeBuffer) {
  std::array<std::uint8_t, kSetNtpSize> buffer;
  buffer.fill(0xEE);
  WriteCommandHeader(buffer.data(), buffer.size(), MSG_SET_NTP, UnitId{});
  EXPECT_EQ(buffer[0], 55);
  for (std::size_t i = 1; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0) << "byte " << i;
}

TEST(Discovery, IsTypeThreeThen75Zeroes) {
  const auto request = BuildDiscoverRequest();
  ASSERT_EQ(request.size(), 76u);
  EXPECT_EQ(request[0], 0x03);
  for (std::size_t i = 1; i < request.size(); ++i) ASSERT_EQ(request[i], 0) << "byte " << i;
}

}  // namespace
}  // namespace tesk
