// SPDX-License-Identifier: MIT

#include "protocol/announce.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/unitwire/unit_blocks.h"

namespace tesk {
namespace {

using unitwire::Bytes;
using unitwire::Ip;

// An announce written out as a unit sends it.
const Bytes kAnnounce = {
    0x01, 0x00,                                      // 0: type 1
    0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E,              // 2: MAC 00:1A:2B:3C:4D:5E
    'c',  'l',  'o',  'c',  'k',  '-',  '7',  0x00,  // 8: host name "clock-7", NUL
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //    rest of the 32-byte field
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
    0xC0, 0xA8, 0x01, 0x14,                          // 40: address 192.168.1.20
    0xFF, 0xFF, 0xFE, 0x00,                          // 44: subnet 255.255.254.0
    0xC0, 0xA8, 0x01, 0x01,                          // 48: gateway 192.168.1.1
    0x11, 0x12, 0x13, 0x14,                          // 52: identifier word 1
    0x21, 0x22, 0x23, 0x24,                          // 56: identifier word 2
    0x31, 0x32, 0x33, 0x34,                          // 60: identifier word 3
    0xAA, 0xBB, 0xCC, 0xDD,                          // 64: not interpreted
    0x08, 0x04, 0x02, 0x00,                          // 68: device type 0x00020408
    0x99, 0x88, 0x77, 0x66,                          // 72: not interpreted
    0x03, 0x01,                                      // 76: bootloader version 0x0103
    0x54, 0x02,                                      // 78: software version 0x0254
    0x10, 0x01,                                      // 80: time zone version 0x0110
    0x02,                                            // 82: IP mode 2
    0xEE,                                            // 83: not interpreted
};

TEST(DecodeAnnounce, ReadsEveryField) {
  ASSERT_EQ(kAnnounce.size(), 84u);
  const auto info = DecodeAnnounce(kAnnounce.data(), kAnnounce.size());
  ASSERT_TRUE(info.has_value());

  const std::array<std::uint8_t, 6> mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  EXPECT_EQ(info->mac, mac);
  std::array<std::uint8_t, 32> host{'c', 'l', 'o', 'c', 'k', '-', '7'};
  EXPECT_EQ(info->hostName, host);
  EXPECT_EQ(info->address, Ip(192, 168, 1, 20));
  EXPECT_EQ(info->subnet, Ip(255, 255, 254, 0));
  EXPECT_EQ(info->gateway, Ip(192, 168, 1, 1));
  const UnitId id{0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24, 0x31, 0x32, 0x33, 0x34};
  EXPECT_EQ(info->unitId, id);
  EXPECT_EQ(info->deviceType, 0x00020408u);
  EXPECT_EQ(info->bootloaderVersion, 0x0103);
  EXPECT_EQ(info->softwareVersion, 0x0254);
  EXPECT_EQ(info->timeZoneVersion, 0x0110);
  EXPECT_EQ(info->ipMode, 2);
}

TEST(DecodeAnnounce, HostNameFieldIsTakenWholeAndAlone) {
  Bytes bytes = kAnnounce;
  for (std::size_t i = 0; i < 32; ++i) bytes[8 + i] = static_cast<std::uint8_t>('A' + i % 26);
  const auto info = DecodeAnnounce(bytes.data(), bytes.size());
  ASSERT_TRUE(info.has_value());
  for (std::size_t i = 0; i < 32; ++i) {
    EXPECT_EQ(info->hostName[i], 'A' + i % 26) << "host name byte " << i;
  }
  EXPECT_EQ(info->address, Ip(192, 168, 1, 20));  // the field after it is untouched
}

TEST(DecodeAnnounce, RefusesEveryOtherSize) {
  // Room for the largest size tried, so a decoder that reads past its own
  // size limit is caught by the sanitizer rather than by luck.
  Bytes bytes = kAnnounce;
  bytes.resize(200, 0x00);
  const std::size_t sizes[] = {0, 1, 16, 75, 76, 77, 83, 85, 200};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    EXPECT_FALSE(DecodeAnnounce(bytes.data(), size).has_value());
  }
}

TEST(DecodeAnnounce, ReadsOnlyInsideTheGivenBytes) {
  // Exactly sized heap copies of a short block: a decoder that looked at
  // the long form's fields anyway would read past the end, which the
  // sanitizer build reports.
  for (const std::size_t size : {1u, 16u, 76u, 83u}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::vector<std::uint8_t> exact(kAnnounce.begin(), kAnnounce.begin() + size);
    EXPECT_FALSE(DecodeAnnounce(exact.data(), exact.size()).has_value());
  }
}

TEST(DecodeAnnounce, UnitIdCopiesBytesFiftyTwoToSixtyThree) {
  const UnitId id{0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24, 0x31, 0x32, 0x33, 0x34};
  const auto info = DecodeAnnounce(kAnnounce.data(), kAnnounce.size());
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->unitId, id);
}

TEST(IsZoneDisplay, OnlyClassOneWithTopByteClear) {
  struct Case {
    const char* name;
    std::uint32_t word;
    bool expected;
  };
  const Case cases[] = {
      {"class 1 variant 0", 0x00010000, true},
      {"class 1 variant 5", 0x00010005, true},
      {"class 1 last variant", 0x0001FFFF, true},
      {"class 0 last variant", 0x0000FFFF, false},
      {"class 2", 0x00020000, false},
      {"class 3", 0x00030000, false},
      {"class 1 with top byte 1", 0x01010000, false},
      {"class 1 with top byte FF", 0xFF010000, false},
      {"class 0", 0x00000000, false},
      {"class 0x81", 0x00810000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsZoneDisplay(c.word), c.expected);
  }
}

TEST(UsesLongZoneForm, FromVersionTwoFiftyFour) {
  struct Case {
    const char* name;
    std::uint16_t version;
    bool expected;
  };
  const Case cases[] = {
      {"0.0", 0x0000, false},
      {"2.53", 0x0253, false},
      {"2.54", 0x0254, true},
      {"2.55", 0x0255, true},
      {"1.FF", 0x01FF, false},
      {"1.54, which byte-swapped would pass", 0x0154, false},
      {"3.0, which byte-swapped would fail", 0x0300, true},
      {"FF.FF", 0xFFFF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UsesLongZoneForm(c.version), c.expected);
  }
}

}  // namespace
}  // namespace tesk
