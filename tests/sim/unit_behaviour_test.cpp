// SPDX-License-Identifier: MIT

// A simulated unit's answers and its obedience to commands, one datagram at
// a time, without sockets.
#include "tools/unitsim/unit_behaviour.h"

#include <gtest/gtest.h>

#include "protocol/announce.h"
#include "protocol/set_zones.h"
#include "protocol/status_reply.h"
#include "protocol/zone_table.h"
#include "tools/unitwire/unit_commands.h"

namespace tesk::sim {
namespace {

using unitwire::Bytes;
using unitwire::Ip;

// Checks a simulated unit's decisions in memory: a datagram is classified into a request, matched
// against the unit and applied to it, which gives a reaction and may change the unit. Offer runs
// these three steps in order on a unit from Display and, mostly, a datagram from Command. What a
// set command did is judged by the unit's next announce, status reply or zone table, decoded with
// the protocol code, so the encoding is tested along with the change. No unit is shared between
// tests.
SimUnit Display(std::uint16_t softwareVersion) {
  SimUnit u;
  u.announce.deviceType = 0x00010002;
  u.announce.softwareVersion = softwareVersion;
  u.announce.address = Ip(10, 77, 1, 5);
  u.zones.zones.resize(30);
  return u;
}

// A command of `size` bytes; one shorter than the header is cut from a whole one.
Bytes Command(std::uint16_t type, std::size_t size, const UnitId& id) {
  Bytes b(std::max(size, kShortCommandSize));
  WriteCommandHeader(b.data(), b.size(), type, id);
  b.resize(size);
  return b;
}

// Apply works on the caller's unit, so a set command's effect stays for later calls. A datagram
// for another unit stops at IsFor and gives a default reaction, with the unit untouched.
UnitReaction Offer(SimUnit& unit, const Bytes& datagram) {
  const Request r = Classify(datagram.data(), datagram.size());
  if (!IsFor(unit, r)) return UnitReaction{};
  return Apply(unit, r);
}

TEST(Classify, TakesOnlyCommandTypesAtTheirExactLength) {
  struct Case {
    std::uint16_t type;
    std::size_t length;
    Action action;
  };
  // Valid lengths stand beside near misses and beside lengths that belong to another type: 1052
  // bytes are right for MSG_SET_ZONES_LONG but refused for MSG_SET_ZONES, which needs 604. The
  // messages a unit itself sends are refused even at their proper size, so units do not react to
  // each other's answers.
  const Case cases[] = {
      {MSG_DISCOVER, 76, Action::kAnnounce},
      {MSG_DISCOVER, 75, Action::kNone},
      {MSG_DISCOVER, 84, Action::kNone},
      {MSG_GET_STATUS, 16, Action::kStatus},
      {MSG_GET_STATUS, 17, Action::kNone},
      {MSG_GET_ZONES, 16, Action::kZoneTable},
      {MSG_GET_ZONES_LONG, 16, Action::kZoneTable},
      {MSG_SET_NETWORK, 266, Action::kSetNetwork},
      {MSG_SET_NETWORK, 16, Action::kNone},
      {MSG_SET_NTP, 320, Action::kSetNtp},
      {MSG_SET_ZONES, 604, Action::kSetZones},
      {MSG_SET_ZONES, 1052, Action::kNone},
      {MSG_SET_ZONES_LONG, 1052, Action::kSetZones},
      {MSG_REBOOT, 16, Action::kReboot},
      {MSG_FIRMWARE_MODE, 16, Action::kFirmwareMode},
      {MSG_FIRMWARE_MODE, 15, Action::kNone},
      {MSG_ANNOUNCE, 84, Action::kNone},
      {MSG_STATUS, 392, Action::kNone},
      {MSG_ZONE_TABLE_LONG, 1052, Action::kNone},
      {4, 76, Action::kNone},
  };
  for (const Case& c : cases) {
    const Bytes b = Command(c.type, c.length, UnitId{});
    const Request r = Classify(b.data(), b.size());
    EXPECT_EQ(r.action, c.action) << "type " << c.type << ", " << c.length << " bytes";
    // Checked both ways: a refused datagram must carry a reason, and an accepted one must carry
    // none.
    EXPECT_EQ(r.refusal == nullptr, c.action != Action::kNone)
        << "type " << c.type << ", " << c.length << " bytes";
  }
  // Neither length can hold the two-byte type. The byte is 3, the low byte of a discovery's type,
  // so reading the type from it alone would look like a discovery.
  for (std::size_t length : {0, 1}) {
    const std::uint8_t one = 3;
    EXPECT_EQ(Classify(&one, length).action, Action::kNone) << length << " bytes";
  }
}

TEST(IsFor, ADiscoveryIsEveryUnitsAndACommandOnlyItsIdentifiersOwner) {
  SimUnit unit = Display(0x0254);
  unit.announce.unitId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  UnitId other = unit.announce.unitId;
  // Turns the last byte from 12 into 13, the smallest difference possible, so a comparison that
  // stopped before the twelfth byte would fail the test.
  other[11] ^= 1;
  const auto request = BuildDiscoverRequest();
  const Bytes discover(request.begin(), request.end());
  const Bytes mine = Command(MSG_REBOOT, 16, unit.announce.unitId);
  const Bytes theirs = Command(MSG_REBOOT, 16, other);
  EXPECT_TRUE(IsFor(unit, Classify(discover.data(), discover.size())));
  EXPECT_TRUE(IsFor(unit, Classify(mine.data(), mine.size())));
  EXPECT_FALSE(IsFor(unit, Classify(theirs.data(), theirs.size())));
}

TEST(Answers, AnnounceStatusAndZoneTableInTheFormTheUnitSpeaks) {
  struct Case {
    const char* name;
    std::uint16_t version;
    bool shortAnnounce;
    std::size_t announceSize;
    std::size_t zoneSize;
  };
  // The unit's form decides the size, not the request's: both zone requests get the same answer.
  // Version 2.53 gives the 604-byte table and 2.54 the 1052-byte one, but a unit with the short
  // announce stays at 604 although its version, 0x0260, is the highest here.
  const Case cases[] = {
      {"version 2.53", 0x0253, false, 84, 604},
      {"version 2.54", 0x0254, false, 84, 1052},
      {"76-byte announce", 0x0260, true, 76, 604},
  };
  for (const Case& c : cases) {
    SimUnit unit = Display(c.version);
    unit.announce.shortForm = c.shortAnnounce;
    for (const std::uint16_t request : {MSG_GET_ZONES, MSG_GET_ZONES_LONG}) {
      const UnitReaction r = Offer(unit, Command(request, 16, unit.announce.unitId));
      ASSERT_TRUE(r.reply) << c.name;
      EXPECT_EQ(r.reply->size(), c.zoneSize) << c.name << ", request " << request;
    }
    const auto discover = BuildDiscoverRequest();
    const UnitReaction a = Offer(unit, Bytes(discover.begin(), discover.end()));
    ASSERT_TRUE(a.reply) << c.name;
    EXPECT_EQ(a.reply->size(), c.announceSize) << c.name;
    const UnitReaction s = Offer(unit, Command(MSG_GET_STATUS, 16, unit.announce.unitId));
    ASSERT_TRUE(s.reply) << c.name;
    EXPECT_EQ(s.reply->size(), 392u) << c.name;
  }
}

TEST(Answers, OnlyAZoneDisplayAnswersOrTakesZoneCommands) {
  // 0x01010000 differs only in its top byte from 0x00010000, which the program tests use for a
  // unit that does answer zone requests, so the whole upper half of the type counts.
  for (const std::uint32_t type : {0x00020000u, 0x01010000u, 0x00000000u}) {
    SimUnit unit = Display(0x0254);
    unit.announce.deviceType = type;
    const UnitReaction get = Offer(unit, Command(MSG_GET_ZONES_LONG, 16, unit.announce.unitId));
    const UnitReaction set = Offer(unit, Command(MSG_SET_ZONES_LONG, 1052, unit.announce.unitId));
    EXPECT_FALSE(get.reply) << std::hex << type;
    EXPECT_FALSE(get.acted || set.acted) << std::hex << type;
    EXPECT_STREQ(get.refusal, "not a zone display") << std::hex << type;
  }
}

TEST(SetNetwork, ChangesWhatTheNextAnnounceSays) {
  struct Case {
    const char* name;
    std::int32_t mode;
    std::uint8_t announcedMode;  // byte 82 afterwards
    std::uint32_t address;       // afterwards
    bool moved;
  };
  const std::uint32_t before = Ip(10, 77, 1, 5);
  const std::uint32_t sent = Ip(10, 77, 9, 9);
  // The command carries the same new address in all four cases, but only mode 0 takes it; the
  // others must stay at 10.77.1.5. With -1 the unit's earlier mode, set to 1 below, must survive
  // as well.
  const Case cases[] = {
      {"static", 0, 0, sent, true},
      {"DHCP keeps its lease", 1, 1, before, false},
      {"full DHCP", 2, 2, before, false},
      {"no mode chosen keeps the mode", -1, 1, before, false},
  };
  for (const Case& c : cases) {
    SimUnit unit = Display(0x0254);
    unit.announce.ipMode = 1;
    Bytes b = Command(MSG_SET_NETWORK, 266, unit.announce.unitId);
    // The field is written as unsigned bits, so -1 travels as 0xFFFFFFFF.
    WriteU32(&b[set_network::kIpMode], static_cast<std::uint32_t>(c.mode));
    WriteAddress(&b[set_network::kAddress], sent);
    WriteAddress(&b[set_network::kSubnet], Ip(255, 255, 0, 0));
    WriteAddress(&b[set_network::kGateway], Ip(10, 77, 0, 9));
    // Fills the whole name field and leaves no closing zero, so the name must come back by the
    // field's length and not by a terminator.
    const std::string name(32, 'n');
    std::copy(name.begin(), name.end(), &b[set_network::kHostName]);

    const UnitReaction r = Offer(unit, b);
    EXPECT_TRUE(r.acted) << c.name;
    EXPECT_FALSE(r.reply) << c.name;
    EXPECT_EQ(r.addressChanged, c.moved) << c.name;
    const Bytes announced = AnnounceOf(unit);
    const auto info = DecodeAnnounce(announced.data(), announced.size());
    ASSERT_TRUE(info) << c.name;
    EXPECT_EQ(info->ipMode, c.announcedMode) << c.name;
    EXPECT_EQ(info->address, c.address) << c.name;
    EXPECT_EQ(std::string(info->hostName.begin(), info->hostName.end()), name) << c.name;
  }
}

TEST(SetNtp, ChangesWhatTheNextStatusReplySays) {
  SimUnit unit = Display(0x0254);
  // Entry 1 starts with settings that differ from what the command brings, so each value checked
  // below shows whether it was overwritten or kept.
  unit.status.servers[1] = {2, 1, 0x0C, 4, Ip(10, 0, 0, 2)};
  Bytes b = Command(MSG_SET_NTP, 320, unit.announce.unitId);
  b[set_ntp::EntryOffset(0) + set_ntp::kEntryEnabled] = 1;
  WriteAddress(&b[set_ntp::EntryOffset(0) + set_ntp::kEntryAddress], Ip(10, 1, 0, 1));
  // Only the address of entry 1 is written. Its other bytes stay zero, and the unit must take
  // those zeros as settings: the server ends up disabled, with address mode 0.
  WriteAddress(&b[set_ntp::EntryOffset(1) + set_ntp::kEntryAddress], Ip(10, 1, 0, 2));
  ASSERT_TRUE(Offer(unit, b).acted);

  const Bytes reply = StatusOf(unit);
  const auto info = DecodeStatus(reply.data(), reply.size());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->servers[0].enabled, 1);
  EXPECT_EQ(info->servers[0].address, Ip(10, 1, 0, 1));
  EXPECT_EQ(info->servers[1].enabled, 0);
  EXPECT_EQ(info->servers[1].addressMode, 0);
  EXPECT_EQ(info->servers[1].address, Ip(10, 1, 0, 2));
  EXPECT_EQ(info->servers[1].lockState, 4);  // the unit's own state, not the command's
}

TEST(Ignores, AUnitIgnoresWhatItsFleetEntryNamesAndNothingElse) {
  SimUnit unit = Display(0x0254);
  // These are the action names that the simulator's log uses too.
  unit.ignores = {"status", "set-ntp"};
  const UnitId& id = unit.announce.unitId;
  const UnitReaction status = Offer(unit, Command(MSG_GET_STATUS, 16, id));
  EXPECT_FALSE(status.acted);
  EXPECT_FALSE(status.reply);
  // The refusal lets a caller tell a command ignored on purpose from one that was simply not
  // answered.
  EXPECT_NE(status.refusal, nullptr);

  Bytes set = Command(MSG_SET_NTP, 320, id);
  set[set_ntp::EntryOffset(0) + set_ntp::kEntryEnabled] = 1;
  EXPECT_FALSE(Offer(unit, set).acted);
  EXPECT_EQ(unit.status.servers[0].enabled, 0) << "an ignored set changes nothing";

  EXPECT_TRUE(Offer(unit, Command(MSG_GET_ZONES_LONG, 16, id)).reply);
  // A discovery made by hand: zero bytes but for the type, whose low byte comes first. It must
  // still be answered, as the unit's list does not name it.
  Bytes discover(kDiscoverSize, 0);
  discover[0] = MSG_DISCOVER;
  EXPECT_TRUE(Offer(unit, discover).reply);
}

TEST(SetZones, TheNextTableReadsBackAsTheToolWroteIt) {
  for (const std::uint16_t version : {0x0253, 0x0254}) {
    // Version 2.54 is the first to use the long form, so the two versions run the same edit
    // through both forms.
    const bool isLong = version >= 0x0254;
    SimUnit unit = Display(version);
    unit.zones.zones[20].location = 99;  // beyond the short form: kept by a short set
    ZoneTable edited;
    edited.pageCount = 3;
    edited.holdTime = 5;
    edited.location[2] = 42;
    edited.flags[2] = 1;
    // The legend's length is kept apart from its letters, so both must be set: 5 for the five
    // letters of PARIS.
    edited.legendLength[3] = 5;
    edited.legend[3] = {'P', 'A', 'R', 'I', 'S'};
    const Bytes set = BuildSetZones(unit.announce.unitId, edited, isLong);
    ASSERT_TRUE(Offer(unit, set).acted) << version;

    const Bytes table = ZoneTableOf(unit);
    ZoneTable read;
    ASSERT_TRUE(read.Load(table.data(), table.size(), isLong)) << version;
    EXPECT_EQ(read.location[2], 42) << version;
    EXPECT_EQ(read.flags[2], 1) << version;
    EXPECT_EQ(read.legendLength[3], 5) << version;
    EXPECT_EQ(std::string(read.legend[3].begin(), read.legend[3].begin() + 5), "PARIS") << version;
    // The edit asks for 3 pages and a hold time of 5, but these come through only in the long
    // form; a table read in the short form shows 1 and 10.
    EXPECT_EQ(read.pageCount, isLong ? 3 : 1) << version;
    EXPECT_EQ(read.holdTime, isLong ? 5 : 10) << version;
    // A long set replaces this zone as well, and the edit leaves it at 0, so the 99 is gone. A
    // short set does not reach it.
    EXPECT_EQ(unit.zones.zones[20].location, isLong ? 0 : 99) << version;
  }
}

}  // namespace
}  // namespace tesk::sim
