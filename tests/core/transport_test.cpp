// SPDX-License-Identifier: MIT

#include "protocol/transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/announce.h"
#include "protocol/interfaces.h"
#include "protocol/messages.h"
#include "protocol/send_recorder.h"
#include "tests/support/interface_values.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk {
namespace {

// The interface lists below are written in the system's own values.
using test::kFamilyIPv4;
using test::kFamilyIPv6;
using test::kFamilyLink;
using test::kFamilyNone;
using test::kFlagBroadcast;
using test::kFlagLoopback;
using test::kFlagPointToPoint;
using test::kFlagRunning;
using test::kFlagUp;
using unitwire::Bytes;
using unitwire::Ip;

// ---------------------------------------------------------------------------
// What the routines hand to the primitive, seen through a replacement.

// The recorder of the running test.
SendRecorder* g_recorder = nullptr;

std::vector<RecordedSend> Handed() { return g_recorder->All(); }

// What the primitive answers, one result per datagram in turn; the last one
// again once they run out.
void AnswerInTurn(std::vector<SendResult> results) {
  // The lambda holds its own copy of the list, so the answer outlives this call. The index is
  // clamped to size() - 1, which means the list must hold at least one result. With three results,
  // turns 0, 1 and 2 take them in order and turn 3 takes the third again.
  g_recorder->SetAnswer([results](const RecordedSend&, std::size_t turn) {
    return results[std::min(turn, results.size() - 1)];
  });
}

// The interface list the routines see.
std::vector<InterfaceEntry> g_interfaces;
// Reads the global at each call, so a test may assign g_interfaces after the fixture has installed
// this function and the next send sees the new list.
std::vector<InterfaceEntry> ListedInterfaces() { return g_interfaces; }

// A payload whose every byte differs from its neighbours, so that a send of
// the wrong length or from the wrong place shows.
Bytes Pattern(std::size_t size) {
  Bytes b(size);
  // Gives 3, 10, 17 and so on, modulo 256. Since 7 is odd, the sequence repeats only after 256
  // bytes, so a start shifted by less than that changes every byte.
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return b;
}

// Fixture that puts a recorder in place of the send primitive and ListedInterfaces in place of the
// system's list for the length of one test. The free helpers above reach the recorder through
// g_recorder, so they work only while a fixture object exists.
class RoutineTest : public ::testing::Test {
 protected:
  // The interface list starts empty, so a test that lists nothing sees a broadcast go out as a
  // single datagram with interface index 0.
  RoutineTest() : m_interfaces(&ListedInterfaces) {
    g_recorder = &m_recorder;
    g_interfaces.clear();
  }
  // This body runs before the members are destroyed, so g_recorder is cleared while the recorder
  // still exists and never points at a dead one.
  ~RoutineTest() override {
    g_recorder = nullptr;
    g_interfaces.clear();
  }

 private:
  SendRecorder m_recorder{SendRecorder::Interfaces::kUntouched};
  // Declared after the recorder and therefore destroyed before it: the two replacements end in the
  // reverse of the order in which they began.
  ScopedInterfaceLister m_interfaces;
};

using Routine = bool (*)(const std::uint8_t* data, std::uint32_t address);

// SendVariable takes the address first and a length last. This wrapper fixes the length and swaps
// the arguments to fit Routine, so the call can sit in the same table as the fixed-size routines.
// The table expects 266 bytes from it.
bool SendNetworkSized(const std::uint8_t* data, std::uint32_t address) {
  return SendVariable(address, data, kSetNetworkSize);
}
// The same adaptation with the short command's length, 16 bytes in the table.
bool SendRebootSized(const std::uint8_t* data, std::uint32_t address) {
  return SendVariable(address, data, kShortCommandSize);
}

// One call and the datagram it must lead to. The tests that loop over the table reuse its rows
// under different interface lists and primitive answers, so a new row has to hold in all of them.
struct RoutineCase {
  const char* name;
  Routine send;
  std::size_t length;
  std::uint32_t address;
  // Differs from address only where the caller passes kAddressAny, which the routines turn into
  // the limited broadcast.
  std::uint32_t expectedAddress;
  // The broadcast permission requested with the datagram. The 16, 320 and 604 byte routines
  // request it for every destination, while Send1052 and SendVariable do so only when the final
  // destination is the limited broadcast.
  bool expectedBroadcast;
};

const std::uint32_t kUnit = Ip(192, 168, 1, 20);
const std::uint32_t kDirected = Ip(192, 168, 1, 255);
// Only the last octet is set, so a routine that judged an address empty by its first octets would
// wrongly broadcast this one.
const std::uint32_t kLowOctetsOnly = Ip(0, 0, 0, 1);  // not the "no address" value
// One bit short of the limited broadcast. It must be sent as given and without broadcast
// permission, which shows that the whole address is compared.
const std::uint32_t kAlmostBroadcast = Ip(255, 255, 255, 254);

const RoutineCase kRoutineCases[] = {
    {"send16 unicast", &Send16, 16, kUnit, kUnit, true},
    {"send16 no address", &Send16, 16, kAddressAny, kAddressBroadcast, true},
    {"send16 broadcast", &Send16, 16, kAddressBroadcast, kAddressBroadcast, true},
    {"send16 directed broadcast", &Send16, 16, kDirected, kDirected, true},
    {"send16 0.0.0.1", &Send16, 16, kLowOctetsOnly, kLowOctetsOnly, true},
    {"send320 unicast", &Send320, 320, kUnit, kUnit, true},
    {"send320 no address", &Send320, 320, kAddressAny, kAddressBroadcast, true},
    {"send320 broadcast", &Send320, 320, kAddressBroadcast, kAddressBroadcast, true},
    {"send604 unicast", &Send604, 604, kUnit, kUnit, true},
    {"send604 no address", &Send604, 604, kAddressAny, kAddressBroadcast, true},
    {"send604 broadcast", &Send604, 604, kAddressBroadcast, kAddressBroadcast, true},
    {"send1052 unicast", &Send1052, 1052, kUnit, kUnit, false},
    {"send1052 no address", &Send1052, 1052, kAddressAny, kAddressBroadcast, true},
    // Without permission the system refuses a limited broadcast outright.
    {"send1052 broadcast", &Send1052, 1052, kAddressBroadcast, kAddressBroadcast, true},
    {"send1052 directed broadcast", &Send1052, 1052, kDirected, kDirected, false},
    {"send1052 0.0.0.1", &Send1052, 1052, kLowOctetsOnly, kLowOctetsOnly, false},
    {"variable 266 unicast", &SendNetworkSized, 266, kUnit, kUnit, false},
    {"variable 266 no address", &SendNetworkSized, 266, kAddressAny, kAddressBroadcast, true},
    {"variable 266 broadcast", &SendNetworkSized, 266, kAddressBroadcast, kAddressBroadcast, true},
    {"variable 266 255.255.255.254", &SendNetworkSized, 266, kAlmostBroadcast, kAlmostBroadcast,
     false},
    {"variable 16 unicast", &SendRebootSized, 16, kUnit, kUnit, false},
    {"variable 16 broadcast", &SendRebootSized, 16, kAddressBroadcast, kAddressBroadcast, true},
    {"variable 16 0.0.0.1", &SendRebootSized, 16, kLowOctetsOnly, kLowOctetsOnly, false},
};

TEST_F(RoutineTest, EachRoutineSendsItsLengthToItsDestination) {
  // Has to be at least as long as the longest row, 1052 bytes, because the expected bytes are cut
  // from its front. Shorter routines must send just their own prefix of it.
  const Bytes payload = Pattern(kZoneTableLongSize);
  for (const RoutineCase& c : kRoutineCases) {
    SCOPED_TRACE(c.name);
    g_recorder->Clear();
    EXPECT_TRUE(c.send(payload.data(), c.address));
    ASSERT_EQ(Handed().size(), 1u);
    // Handed() returns a copy, so the vector is kept in a local. A reference to an element of the
    // temporary would dangle after this statement.
    const auto handed = Handed();
    const RecordedSend& h = handed[0];
    EXPECT_EQ(h.address, c.expectedAddress);
    EXPECT_EQ(h.port, 11110);
    EXPECT_EQ(h.broadcast, c.expectedBroadcast);
    EXPECT_EQ(h.bytes.size(), c.length);
    EXPECT_EQ(h.interfaceIndex, 0u);  // no interface listed: the routing table picks
    ASSERT_TRUE(h.hasData);
    EXPECT_EQ(h.bytes, Bytes(payload.begin(), payload.begin() + c.length));
  }
}

TEST_F(RoutineTest, DiscoveryIsTheSeventySixByteRequestToTheLimitedBroadcast) {
  EXPECT_TRUE(SendDiscovery());
  ASSERT_EQ(Handed().size(), 1u);
  const auto handed = Handed();
  const RecordedSend& h = handed[0];
  EXPECT_EQ(h.address, kAddressBroadcast);
  EXPECT_EQ(h.port, 11110);
  EXPECT_TRUE(h.broadcast);
  Bytes expected = {
      0x03, 0x00,  // type 3, little-endian
  };
  // The two type bytes are followed by 74 zeros, so the comparison below checks the length and the
  // padding together.
  expected.resize(76, 0x00);  // bytes 2-75: zero
  EXPECT_EQ(h.bytes, expected);
}

// A routine may skip the primitive for a null pointer or hand it on without
// data; either way nothing is sent and the caller sees success.
TEST_F(RoutineTest, NullDataSendsNothingAndSucceeds) {
  for (const RoutineCase& c : kRoutineCases) {
    SCOPED_TRACE(c.name);
    g_recorder->Clear();
    EXPECT_TRUE(c.send(nullptr, c.address));
    for (const RecordedSend& h : Handed()) {
      EXPECT_FALSE(h.hasData);
      EXPECT_TRUE(h.bytes.empty());
    }
  }
}

TEST_F(RoutineTest, NoSocketMakesEveryRoutineReturnFalse) {
  // A single result is repeated for every send, so the loop needs no Clear() between its rows.
  AnswerInTurn({SendResult::kNoSocket});
  const Bytes payload = Pattern(kZoneTableLongSize);
  for (const RoutineCase& c : kRoutineCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.send(payload.data(), c.address));
  }
  EXPECT_FALSE(SendDiscovery());
  // BroadcastDiscovery passes the primitive's result on, where SendDiscovery reduces it to a bool.
  EXPECT_EQ(BroadcastDiscovery(), SendResult::kNoSocket);
}

TEST_F(RoutineTest, TheInnermostRecorderRecordsAndTakeForgets) {
  EXPECT_TRUE(SendDiscovery());
  {
    // While this object lives it receives the sends in place of the fixture's recorder, and its
    // destruction hands them back.
    SendRecorder inner(SendRecorder::Interfaces::kUntouched);
    EXPECT_TRUE(SendDiscoveryTo(0x0100000A));
    // Take() returns what was recorded and empties the recorder, which the check of All() below
    // confirms.
    const auto taken = inner.Take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].address, 0x0100000Au);
    EXPECT_TRUE(inner.All().empty());
  }
  EXPECT_TRUE(SendDiscovery());
  const auto outer = Handed();
  // The two are the sends before and after the inner scope. Three would mean the inner send leaked
  // outwards, and one that a send of the outer recorder was lost.
  ASSERT_EQ(outer.size(), 2u) << "the outer recorder saw the inner one's send, or lost its own";
  EXPECT_EQ(outer[0].address, kAddressBroadcast);
  EXPECT_EQ(outer[1].address, kAddressBroadcast);
}

TEST_F(RoutineTest, ReplacementEndsWithItsScope) {
  {
    // The unary plus turns the captureless lambda into a plain function pointer.
    ScopedSendPrimitive inner(+[](const Datagram&) { return SendResult::kNoSocket; });
    EXPECT_FALSE(SendDiscovery());
  }
  EXPECT_TRUE(SendDiscovery());
  EXPECT_EQ(Handed().size(), 1u);  // only the send after the inner scope reached us
}

// ---------------------------------------------------------------------------
// A limited broadcast goes once by every interface that can carry it.

const unsigned kUpBroadcast = kFlagUp | kFlagBroadcast | kFlagRunning;

InterfaceEntry Entry(const char* name, unsigned index, int family, unsigned flags) {
  return InterfaceEntry{name, index, family, flags};
}

struct InterfaceCase {
  const char* name;
  std::vector<InterfaceEntry> listed;
  std::vector<unsigned> expected;  // the interfaces a broadcast leaves by, in order; {0}: one, left
                                   // to the routing table
};

// An entry qualifies when it is IPv4, up, able to broadcast, not loopback and has a nonzero index;
// each index is then used once, in list order. In the row with eth1, eth0 and wlan0, the link
// entry of eth1 is passed over and its IPv4 entry counts, giving 3, 2, 7 rather than sorted
// indexes. If nothing qualifies, one datagram still goes out with index 0.
const std::vector<InterfaceCase>& InterfaceCases() {
  static const std::vector<InterfaceCase> cases = {
      {"none found", {}, {0}},
      {"only loopback",
       {Entry("lo", 1, kFamilyIPv4, kFlagUp | kFlagLoopback | kFlagRunning),
        Entry("lo", 1, kFamilyIPv6, kFlagUp | kFlagLoopback)},
       {0}},
      {"one",
       {Entry("lo", 1, kFamilyIPv4, kFlagUp | kFlagLoopback),
        Entry("eth0", 2, kFamilyIPv4, kUpBroadcast)},
       {2}},
      {"several, in the order listed",
       {Entry("eth1", 3, kFamilyLink, kUpBroadcast), Entry("eth1", 3, kFamilyIPv4, kUpBroadcast),
        Entry("eth0", 2, kFamilyIPv4, kUpBroadcast), Entry("wlan0", 7, kFamilyIPv4, kUpBroadcast)},
       {3, 2, 7}},
      {"an interface with two addresses goes once",
       {Entry("eth0", 2, kFamilyIPv4, kUpBroadcast), Entry("eth0", 2, kFamilyIPv4, kUpBroadcast),
        Entry("eth1", 3, kFamilyIPv4, kUpBroadcast)},
       {2, 3}},
      {"loopback skipped even if it claims broadcast",
       {Entry("lo", 1, kFamilyIPv4, kFlagUp | kFlagLoopback | kFlagBroadcast),
        Entry("eth0", 2, kFamilyIPv4, kUpBroadcast), Entry("eth1", 3, kFamilyIPv4, kUpBroadcast)},
       {2, 3}},
      {"down skipped",
       {Entry("eth0", 2, kFamilyIPv4, kFlagBroadcast), Entry("eth1", 3, kFamilyIPv4, kUpBroadcast),
        Entry("eth2", 4, kFamilyIPv4, kFlagBroadcast | kFlagRunning)},
       {3}},
      {"every one down", {Entry("eth0", 2, kFamilyIPv4, kFlagBroadcast)}, {0}},
      {"no broadcast (a VPN tunnel) skipped",
       {Entry("tun0", 5, kFamilyIPv4, kFlagUp | kFlagPointToPoint | kFlagRunning),
        Entry("eth0", 2, kFamilyIPv4, kUpBroadcast), Entry("eth1", 3, kFamilyIPv4, kUpBroadcast)},
       {2, 3}},
      {"IPv6 or link only skipped",
       {Entry("eth0", 2, kFamilyIPv6, kUpBroadcast), Entry("eth1", 3, kFamilyLink, kUpBroadcast),
        Entry("eth2", 4, kFamilyIPv4, kUpBroadcast), Entry("eth3", 6, kFamilyNone, kUpBroadcast)},
       {4}},
      {"no index skipped",
       {Entry("gone", 0, kFamilyIPv4, kUpBroadcast), Entry("eth0", 2, kFamilyIPv4, kUpBroadcast)},
       {2}},
  };
  return cases;
}

TEST_F(RoutineTest, ABroadcastLeavesOnceByEveryInterfaceThatCanCarryIt) {
  const Bytes payload = Pattern(kZoneTableLongSize);
  for (const InterfaceCase& ic : InterfaceCases()) {
    g_interfaces = ic.listed;
    for (const RoutineCase& c : kRoutineCases) {
      SCOPED_TRACE(std::string(ic.name) + ", " + c.name);
      g_recorder->Clear();
      EXPECT_TRUE(c.send(payload.data(), c.address));
      // Unicast and directed broadcasts are the routing table's affair.
      const std::vector<unsigned> expected =
          c.expectedAddress == kAddressBroadcast ? ic.expected : std::vector<unsigned>{0};
      // Collects the index of each recorded copy, so the comparison after the loop checks count,
      // order and duplicates at once. With 3, 2, 7 expected, a broadcast row must record exactly
      // these, while a unicast row must record a single 0.
      std::vector<unsigned> left;
      for (const RecordedSend& h : Handed()) {
        left.push_back(h.interfaceIndex);
        // Every copy is the same datagram.
        EXPECT_EQ(h.address, c.expectedAddress);
        EXPECT_EQ(h.port, 11110);
        EXPECT_EQ(h.broadcast, c.expectedBroadcast);
        EXPECT_EQ(h.bytes, Bytes(payload.begin(), payload.begin() + c.length));
      }
      EXPECT_EQ(left, expected);
    }
    SCOPED_TRACE(std::string(ic.name) + ", discovery");
    g_recorder->Clear();
    // This test sets no answer, so the expected kSent rests on the recorder's default.
    EXPECT_EQ(BroadcastDiscovery(), SendResult::kSent);
    std::vector<unsigned> left;
    for (const RecordedSend& h : Handed()) {
      left.push_back(h.interfaceIndex);
      EXPECT_EQ(h.bytes.size(), 76u);
      EXPECT_EQ(h.address, kAddressBroadcast);
    }
    EXPECT_EQ(left, ic.expected);
  }
}

// The copies' results combine: a routine fails only when no copy got a
// socket, and the discovery has left when any copy did.
TEST_F(RoutineTest, TheCopiesResultsCombine) {
  using R = SendResult;
  struct Case {
    const char* name;
    std::vector<R> perCopy;  // the primitive's answers for the three copies
    // The best result of the three wins: kSent over kNotSent over kNoSocket. One kNotSent among
    // two kNoSocket therefore gives kNotSent.
    R discovery;
  };
  const Case cases[] = {
      {"all left", {R::kSent, R::kSent, R::kSent}, R::kSent},
      {"one left", {R::kNotSent, R::kNoSocket, R::kSent}, R::kSent},
      {"the first left", {R::kSent, R::kNotSent, R::kNotSent}, R::kSent},
      {"none left", {R::kNotSent, R::kNotSent, R::kNotSent}, R::kNotSent},
      {"some had no socket", {R::kNoSocket, R::kNotSent, R::kNoSocket}, R::kNotSent},
      {"none had a socket", {R::kNoSocket, R::kNoSocket, R::kNoSocket}, R::kNoSocket},
  };
  // Three usable interfaces make three copies of each broadcast, one for each answer in perCopy.
  g_interfaces = {Entry("eth0", 2, kFamilyIPv4, kUpBroadcast),
                  Entry("eth1", 3, kFamilyIPv4, kUpBroadcast),
                  Entry("eth2", 4, kFamilyIPv4, kUpBroadcast)};
  const Bytes payload = Pattern(kZoneTableLongSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerInTurn(c.perCopy);
    g_recorder->Clear();
    EXPECT_EQ(BroadcastDiscovery(), c.discovery);
    // Three sends are expected whatever the earlier answers were, so neither a success nor a
    // failure may end the loop over the interfaces.
    EXPECT_EQ(Handed().size(), 3u);
    // Clearing must also restart the turn count. Otherwise the next call would get only the last
    // answer: in "some had no socket" that is kNoSocket three times, and SendDiscovery would
    // return false instead of true.
    g_recorder->Clear();
    EXPECT_EQ(SendDiscovery(), c.discovery != R::kNoSocket);
    for (const RoutineCase& rc : kRoutineCases) {
      // Other rows send a single datagram and would see only the first answer. In "some had no
      // socket" that is kNoSocket, so they would return false where the combined result expects
      // true.
      if (rc.expectedAddress != kAddressBroadcast) continue;
      SCOPED_TRACE(rc.name);
      g_recorder->Clear();
      EXPECT_EQ(rc.send(payload.data(), rc.address), c.discovery != R::kNoSocket);
      EXPECT_EQ(Handed().size(), 3u) << "a copy was skipped after a failed one";
    }
  }
}

// A status request built from a unit's announce: the identifier is copied
// byte for byte and the destination is the announced address.
TEST_F(RoutineTest, StatusRequestGoesToTheAnnouncedAddressWithItsIdentifier) {
  struct Case {
    const char* name;
    std::uint32_t announced;
    std::uint32_t expectedDestination;
  };
  const Case cases[] = {
      {"unit with an address", Ip(192, 168, 1, 20), Ip(192, 168, 1, 20)},
      {"unit without an address", Ip(0, 0, 0, 0), Ip(255, 255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_recorder->Clear();
    unitwire::AnnounceFields fields;
    fields.address = c.announced;
    // Twelve distinct bytes, so swapped bytes within a word or swapped words show in the expected
    // command.
    fields.unitId = {0xA1, 0xA2, 0xA3, 0xA4, 0xB1, 0xB2, 0xB3, 0xB4, 0xC1, 0xC2, 0xC3, 0xC4};
    const Bytes announce = unitwire::AnnounceBytes(fields);

    const auto command =
        BuildShortCommand(MSG_GET_STATUS, DecodeAnnounce(announce.data(), announce.size())->unitId);
    Send16(command.data(), ReadAddress(&announce[announce::kAddress]));

    // Holds for the broadcast case too, because the empty interface list leaves just one copy.
    ASSERT_EQ(Handed().size(), 1u);
    EXPECT_EQ(Handed()[0].address, c.expectedDestination);
    EXPECT_EQ(Handed()[0].port, 11110);
    const Bytes expected = {
        0x31, 0x00,              // type 49
        0x00, 0x00,              // zero
        0xA1, 0xA2, 0xA3, 0xA4,  // identifier word 1, announce bytes 52-55
        0xB1, 0xB2, 0xB3, 0xB4,  // word 2, bytes 56-59
        0xC1, 0xC2, 0xC3, 0xC4,  // word 3, bytes 60-63
    };
    EXPECT_EQ(Handed()[0].bytes, expected);
  }
}

}  // namespace
}  // namespace tesk
