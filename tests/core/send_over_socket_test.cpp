// SPDX-License-Identifier: MIT

// Sending on the system itself, on every system: the real send primitive
// on loopback, every length of the wire whole, with and without the
// broadcast permission, nothing for null data; and the system's interface
// list, whose loopback is never chosen for a broadcast. Linux's cases add
// the interface asked for, the descriptors the primitive leaves and a
// process without any to spare (transport_system_posix_test).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/interfaces.h"
#include "protocol/messages.h"
#include "protocol/transport.h"
#include "tests/support/loopback_socket.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk {
namespace {

using unitwire::Bytes;
using unitwire::Ip;

constexpr int kWaitMs = 5000;

// A payload whose every byte differs from its neighbours.
Bytes Pattern(std::size_t size) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return b;
}

TEST(SendOverSocket, BytesArriveExactly) {
  test::LoopbackSocket receiver;
  ASSERT_TRUE(receiver.Bound());
  const Bytes payload = Pattern(kZoneTableLongSize);
  const std::size_t lengths[] = {kShortCommandSize, kDiscoverSize,  kSetNetworkSize,
                                 kSetNtpSize,       kZoneTableSize, kZoneTableLongSize};
  for (const bool broadcast : {false, true}) {
    for (const std::size_t length : lengths) {
      SCOPED_TRACE("length " + std::to_string(length) + (broadcast ? ", broadcast" : ""));
      ASSERT_EQ(SendResult::kSent, SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(),
                                                           broadcast, payload.data(), length, 0}));
      Bytes got;
      std::uint32_t source = 0;
      ASSERT_TRUE(receiver.Receive(kWaitMs, &got, &source));
      EXPECT_EQ(got, Bytes(payload.begin(), payload.begin() + length));
      EXPECT_EQ(source, Ip(127, 0, 0, 1));
    }
  }
}

TEST(SendOverSocket, NullDataSendsNothingAndSucceeds) {
  test::LoopbackSocket receiver;
  ASSERT_TRUE(receiver.Bound());
  EXPECT_EQ(SendResult::kSent,
            SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), false, nullptr, 16, 0}));
  // A marker sent afterwards is the first thing to arrive unless the null
  // send put something on the wire.
  const Bytes marker = {0x4D, 0x4B};
  ASSERT_EQ(SendResult::kSent, SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), false,
                                                       marker.data(), marker.size(), 0}));
  Bytes got;
  std::uint32_t source = 0;
  ASSERT_TRUE(receiver.Receive(kWaitMs, &got, &source));
  EXPECT_EQ(got, marker);
}

// The adapters as the system lists them, run through the selection: what
// this machine holds is unknown, but its loopback is listed and never
// chosen.
TEST(BroadcastInterfaces, TheSystemsListNeverYieldsLoopback) {
  const std::vector<InterfaceEntry> listed = ListSystemInterfaces();
  ASSERT_FALSE(listed.empty()) << "the system listed no interface, not even loopback";
  const bool sawLoopback = std::any_of(listed.begin(), listed.end(), [](const InterfaceEntry& e) {
    return (e.flags & kInterfaceLoopback) != 0;
  });
  EXPECT_TRUE(sawLoopback);
  for (const BroadcastInterface& b : BroadcastInterfaces(listed)) {
    const auto entry = std::find_if(listed.begin(), listed.end(),
                                    [&](const InterfaceEntry& e) { return e.index == b.index; });
    ASSERT_NE(entry, listed.end());
    EXPECT_EQ(entry->flags & kInterfaceLoopback, 0u) << b.name;
  }
}

}  // namespace
}  // namespace tesk
