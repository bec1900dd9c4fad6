// SPDX-License-Identifier: MIT

// The message catalogue and the one sender of commands to a unit: each type
// goes out through the routine the transport's table gives it, and nothing
// goes out that the catalogue would not let a unit take.
#include "protocol/send_command.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "protocol/catalogue.h"
#include "protocol/interfaces.h"
#include "protocol/messages.h"
#include "protocol/send_recorder.h"
#include "protocol/transport.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk {
namespace {

using unitwire::Bytes;
using unitwire::Ip;

// Interfaces hidden, so that a broadcast is one datagram however many the
// machine has; the copies per interface are the transport's own tests'
// affair.
class SendCommandTest : public ::testing::Test {
 protected:
  std::vector<RecordedSend> Handed() const { return m_recorder.All(); }
  SendRecorder m_recorder{SendRecorder::Interfaces::kHidden};
};

// A command as a builder leaves it: the header, then bytes that differ from
// their neighbours, so that a send of the wrong length shows.
Bytes Command(std::uint16_t type, std::size_t length) {
  Bytes b(length);
  for (std::size_t i = 0; i < length; ++i) b[i] = static_cast<std::uint8_t>(i * 11 + 5);
  if (length >= kShortCommandSize) {
    WriteCommandHeader(b.data(), kShortCommandSize, type,
                       UnitId{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  }
  return b;
}

// Every command, with the length and the broadcast permission for a unit's
// own address that the transport's routine for it gives: the fixed 16-, 320-
// and 604-byte routines always ask for it, the 1052-byte and variable ones
// only for 0.0.0.0 and 255.255.255.255.
struct CommandCase {
  std::uint16_t type;
  std::size_t length;
  bool broadcastToAUnit;
};

const CommandCase kCommands[] = {
    {MSG_SET_NETWORK, 266, false},     {MSG_GET_STATUS, 16, true},     {MSG_SET_NTP, 320, true},
    {MSG_GET_ZONES, 16, true},         {MSG_GET_ZONES_LONG, 16, true}, {MSG_SET_ZONES, 604, true},
    {MSG_SET_ZONES_LONG, 1052, false}, {MSG_FIRMWARE_MODE, 16, false}, {MSG_REBOOT, 16, false},
};

TEST_F(SendCommandTest, EachCommandTakesItsRoutineToEveryKindOfAddress) {
  const std::uint32_t unit = Ip(192, 168, 1, 20);
  struct Destination {
    const char* name;
    std::uint32_t given;
    std::uint32_t expected;
    bool alwaysBroadcast;
  };
  const Destination destinations[] = {
      {"the unit's address", unit, unit, false},
      {"no address", kAddressAny, kAddressBroadcast, true},
      {"the limited broadcast", kAddressBroadcast, kAddressBroadcast, true},
  };
  for (const CommandCase& c : kCommands) {
    for (const Destination& d : destinations) {
      SCOPED_TRACE(std::string(FindMessage(c.type)->name) + " to " + d.name);
      m_recorder.Clear();
      const Bytes command = Command(c.type, c.length);
      EXPECT_TRUE(SendCommand(c.type, command, d.given));
      ASSERT_EQ(Handed().size(), 1u);
      EXPECT_EQ(Handed()[0].address, d.expected);
      EXPECT_EQ(Handed()[0].broadcast, d.alwaysBroadcast || c.broadcastToAUnit);
      EXPECT_EQ(Handed()[0].bytes, command);
    }
  }
}

TEST_F(SendCommandTest, RefusesWhatNoUnitWouldTakeAndSendsNothing) {
  const std::uint32_t unit = Ip(192, 168, 1, 20);
  struct Case {
    const char* name;
    std::uint16_t type;
    Bytes bytes;
  };
  Bytes otherType = Command(MSG_REBOOT, 16);
  WriteU16(otherType.data(), MSG_FIRMWARE_MODE);
  const Case cases[] = {
      {"a byte short", MSG_SET_NTP, Command(MSG_SET_NTP, 319)},
      {"a byte long", MSG_SET_NTP, Command(MSG_SET_NTP, 321)},
      {"the other zone form's length", MSG_SET_ZONES_LONG, Command(MSG_SET_ZONES_LONG, 604)},
      {"a short command cut short", MSG_REBOOT, Command(MSG_REBOOT, 15)},
      {"bytes of another type", MSG_REBOOT, otherType},
      {"empty", MSG_GET_STATUS, Bytes()},
      {"a unit's status reply", MSG_STATUS, Command(MSG_STATUS, kStatusSize)},
      {"a unit's announce", MSG_ANNOUNCE, Command(MSG_ANNOUNCE, kAnnounceSize)},
      {"the discovery request", MSG_DISCOVER, Command(MSG_DISCOVER, kDiscoverSize)},
      {"a type not in the catalogue", 0x1234, Command(0x1234, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_recorder.Clear();
    EXPECT_FALSE(SendCommand(c.type, c.bytes, unit));
    EXPECT_TRUE(Handed().empty());
  }
  EXPECT_FALSE(SendCommand(MSG_REBOOT, nullptr, kShortCommandSize, unit));
  EXPECT_TRUE(Handed().empty());
}

TEST(Catalogue, HoldsEveryTypeOnceWithARoutineOrAnEventByItsDirection) {
  const std::uint16_t everyType[] = {
      MSG_ANNOUNCE,  MSG_DISCOVER,       MSG_SET_NETWORK,   MSG_GET_STATUS,     MSG_STATUS,
      MSG_SET_NTP,   MSG_GET_ZONES,      MSG_ZONE_TABLE,    MSG_GET_ZONES_LONG, MSG_ZONE_TABLE_LONG,
      MSG_SET_ZONES, MSG_SET_ZONES_LONG, MSG_FIRMWARE_MODE, MSG_REBOOT,
  };
  EXPECT_EQ(std::size(kCatalogue), std::size(everyType));
  std::set<std::uint16_t> seen;
  std::set<std::string> names;
  for (const MessageKind& kind : kCatalogue) {
    SCOPED_TRACE(kind.name);
    EXPECT_TRUE(seen.insert(kind.type).second) << "listed twice";
    EXPECT_TRUE(names.insert(kind.name).second) << "name used twice";
    EXPECT_EQ(FindMessage(kind.type), &kind);
    switch (kind.direction) {
      case Direction::kUnitToProgram:
        EXPECT_EQ(kind.routine, SendRoutine::kNone);
        EXPECT_NE(kind.eventId, 0);
        break;
      case Direction::kProgramToUnit:
        EXPECT_NE(kind.routine, SendRoutine::kNone);
        EXPECT_NE(kind.routine, SendRoutine::kSendDiscovery);
        EXPECT_EQ(kind.eventId, 0);
        EXPECT_GE(kind.length, kShortCommandSize);  // room for the header
        break;
      case Direction::kProgramToBroadcast:
        EXPECT_EQ(kind.routine, SendRoutine::kSendDiscovery);
        EXPECT_EQ(kind.eventId, 0);
        break;
    }
  }
  for (const std::uint16_t type : everyType) EXPECT_NE(FindMessage(type), nullptr) << type;
  EXPECT_EQ(FindMessage(0), nullptr);
  EXPECT_EQ(FindMessage(2), nullptr);
}

}  // namespace
}  // namespace tesk
