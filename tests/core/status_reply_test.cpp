// SPDX-License-Identifier: MIT

#include "protocol/status_reply.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tools/unitwire/unit_blocks.h"

namespace tesk {
namespace {

using unitwire::Bytes;
using unitwire::Ip;

// Bytes that the tool does not interpret are filled with this, so that a
// field read from a neighbouring offset shows.
Bytes Filler(std::size_t n) { return Bytes(n, 0xEE); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A status reply written out as a unit sends it.
const Bytes kStatus = Concat({
    {0x32, 0x00},  // 0: type 50
    Filler(14),    // 2: not interpreted
    {0x01},        // 16: synchronisation source 1, NTP
    Filler(2),     // 17: not interpreted
    {0x05},        // 19: locked flag, non-zero
    Filler(20),    // 20: not interpreted
    // Entry 1, at 40.
    {0x00},                    // +0: address mode 0, static
    {0x01},                    // +1: enabled
    {0x0C},                    // +2: status byte
    {0x04},                    // +3: lock state 4, locked
    Filler(20),                // +4: not interpreted
    {0xC0, 0xA8, 0x01, 0x05},  // +24: server 192.168.1.5
    Filler(60),                // +28: not interpreted
    // Entry 2, at 128.
    {0x01},                    // +0: address mode 1, DHCP
    {0x00},                    // +1: disabled
    {0xA7},                    // +2: status byte
    {0x06},                    // +3: lock state 6, error
    Filler(20),                // +4
    {0x0A, 0x00, 0x00, 0x01},  // +24: server 10.0.0.1
    Filler(60),                // +28
    // Entry 3, at 216.
    {0x02},                    // +0: address mode 2, multicast
    {0x80},                    // +1: enabled (any non-zero value)
    {0x00},                    // +2: status byte
    {0x02},                    // +3: lock state 2, good
    Filler(20),                // +4
    {0xE0, 0x00, 0x01, 0x01},  // +24: server 224.0.1.1
    Filler(60),                // +28
    // Entry 4, at 304.
    {0x07},                    // +0: address mode 7, undefined
    {0xFF},                    // +1: enabled
    {0xFF},                    // +2: status byte
    {0x09},                    // +3: lock state 9, undefined
    Filler(20),                // +4
    {0xFF, 0xFF, 0xFF, 0xFF},  // +24: server 255.255.255.255
    Filler(60),                // +28
});

TEST(DecodeStatus, ReadsEveryField) {
  ASSERT_EQ(kStatus.size(), 392u);
  const auto info = DecodeStatus(kStatus.data(), kStatus.size());
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->syncSource, 1);
  EXPECT_EQ(info->locked, 0x05);

  struct Expected {
    std::uint8_t addressMode, enabled, status, lockState;
    std::uint32_t address;
  };
  const Expected servers[] = {
      {0x00, 0x01, 0x0C, 0x04, Ip(192, 168, 1, 5)},
      {0x01, 0x00, 0xA7, 0x06, Ip(10, 0, 0, 1)},
      {0x02, 0x80, 0x00, 0x02, Ip(224, 0, 1, 1)},
      {0x07, 0xFF, 0xFF, 0x09, Ip(255, 255, 255, 255)},
  };
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE("entry " + std::to_string(k + 1));
    const NtpServerInfo& s = info->servers[k];
    EXPECT_EQ(s.addressMode, servers[k].addressMode);
    EXPECT_EQ(s.enabled, servers[k].enabled);
    EXPECT_EQ(s.status, servers[k].status);
    EXPECT_EQ(s.lockState, servers[k].lockState);
    EXPECT_EQ(s.address, servers[k].address);
  }
}

// The decoder reports what the bytes hold; whether the entries count is the
// record's business, so a reply from another source is decoded in full.
TEST(DecodeStatus, DecodesTheEntriesWhateverTheSource) {
  Bytes bytes = kStatus;
  bytes[16] = 0x02;  // GPS
  bytes[19] = 0x00;  // not locked
  const auto info = DecodeStatus(bytes.data(), bytes.size());
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->syncSource, 2);
  EXPECT_EQ(info->locked, 0);
  EXPECT_EQ(info->servers[0].address, Ip(192, 168, 1, 5));
  EXPECT_EQ(info->servers[3].lockState, 0x09);
}

TEST(DecodeStatus, RefusesEveryOtherSize) {
  Bytes bytes = kStatus;
  bytes.resize(1052, 0x00);
  const std::size_t sizes[] = {0, 16, 84, 391, 393, 604, 1052};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    EXPECT_FALSE(DecodeStatus(bytes.data(), size).has_value());
  }
}

TEST(DecodeStatus, ReadsOnlyInsideTheGivenBytes) {
  // Exactly sized heap copies: a read past the end is a sanitizer error.
  for (const std::size_t size : {1u, 40u, 304u, 391u}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::vector<std::uint8_t> exact(kStatus.begin(), kStatus.begin() + size);
    EXPECT_FALSE(DecodeStatus(exact.data(), exact.size()).has_value());
  }
}

}  // namespace
}  // namespace tesk
