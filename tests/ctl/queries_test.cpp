// SPDX-License-Identifier: MIT

// Which announces are one unit, and which units a reply could not be told
// apart for: the rules the scan and the questions go by.
#include "ctl/queries.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "ctl/json_format.h"
#include "protocol/messages.h"
#include "tests/ctl/ctl_units.h"
#include "tests/ctl/fake_session.h"

namespace tesk::ctl {
namespace {

using test::Arrival;
using test::FakeSession;
using test::Found;
using test::Named;
using unitwire::Ip;

// A status reply whose first server names the reply, so that a test sees
// which reply a unit took.
Received StatusFrom(std::uint32_t source, std::uint32_t marker) {
  unitwire::StatusFields fields;
  fields.servers[0].enabled = 1;
  fields.servers[0].address = marker;
  return Received{MSG_STATUS, unitwire::StatusBytes(fields), source};
}

Received TableFrom(std::uint32_t source, bool longForm, std::uint8_t firstLocation) {
  unitwire::ZoneTableFields fields;
  fields.longForm = longForm;
  fields.zones.resize(1);
  fields.zones[0].location = firstLocation;
  return Received{longForm ? MSG_ZONE_TABLE_LONG : MSG_ZONE_TABLE, unitwire::ZoneTableBytes(fields),
                  source};
}

FoundUnit UnitAt(std::uint8_t last, std::uint32_t address) {
  unitwire::AnnounceFields f = Named("u" + std::to_string(last), last);
  f.address = address;
  return Found(f);
}

TEST(Queries, AnnouncesAreOneUnitOnlyWithTheSameMacIdentifierAndAddress) {
  const unitwire::AnnounceFields base = Named("clock-1", 1);
  struct Case {
    const char* what;
    std::function<void(unitwire::AnnounceFields&)> change;
    bool same;
  };
  const Case cases[] = {
      {"heard twice", [](unitwire::AnnounceFields&) {}, true},
      {"renamed", [](unitwire::AnnounceFields& f) { f.hostName = "clock-2"; }, true},
      {"another address", [](unitwire::AnnounceFields& f) { f.address = Ip(10, 0, 0, 9); }, false},
      {"another identifier", [](unitwire::AnnounceFields& f) { f.unitId[5] ^= 0xFF; }, false},
      {"another MAC", [](unitwire::AnnounceFields& f) { f.mac[5] = 9; }, false},
  };
  for (const Case& c : cases) {
    unitwire::AnnounceFields other = base;
    c.change(other);
    EXPECT_EQ(SameUnit(Found(base), Found(other)), c.same) << c.what;
  }
}

TEST(Queries, OnlyAnAddressOfAUnitsOwnThatTwoAnnounceIsShared) {
  std::vector<FoundUnit> units;
  for (std::uint8_t last : {1, 2, 3, 4, 5, 6}) units.push_back(Found(Named("u", last)));
  units[1].announce.address = units[0].announce.address;  // two clocks, one static address
  units[3].announce.address = 0;                          // reached by broadcast, both
  units[4].announce.address = 0;
  units[5].announce.address = 0xFFFFFFFF;
  EXPECT_EQ(AddressShared(units), (std::vector<bool>{true, true, false, false, false, false}));
}

Received AnnounceFrom(const unitwire::AnnounceFields& fields) {
  return Received{MSG_ANNOUNCE, Found(fields).announceBlock, fields.address};
}

TEST(Queries, AScanFlagsEveryUnitOfAnAddressTwoAnnounce) {
  unitwire::AnnounceFields first = Named("twin-a", 1);
  unitwire::AnnounceFields second = Named("twin-b", 2);
  second.address = first.address;
  unitwire::AnnounceFields apart = Named("apart", 3);
  unitwire::AnnounceFields unset = Named("unset", 4);
  unitwire::AnnounceFields unset2 = Named("unset2", 5);
  unset.address = unset2.address = 0;
  FakeSession session({{1, AnnounceFrom(first)},
                       {1, AnnounceFrom(second)},
                       {1, AnnounceFrom(apart)},
                       {1, AnnounceFrom(unset)},
                       {1, AnnounceFrom(unset2)}});
  ScanPlan plan;
  plan.wait = std::chrono::milliseconds(20);
  Progress progress(false);
  const ScanResult scan = Scan(session, plan, progress);
  ASSERT_EQ(scan.units.size(), 5u);
  for (const FoundUnit& u : scan.units) {
    const std::string name = HostNameText(u);
    EXPECT_EQ(u.addressShared, name == "twin-a" || name == "twin-b") << name;
  }
  ASSERT_EQ(scan.sharedAddresses.size(), 1u);
  const std::string& line = scan.sharedAddresses.front();
  EXPECT_EQ(line.rfind("10.0.0.1: ", 0), 0u) << line;
  EXPECT_NE(line.find("twin-a"), std::string::npos) << line;
  EXPECT_NE(line.find("twin-b"), std::string::npos) << line;
  EXPECT_TRUE(UnitsDocument(scan.units, false)["units"][1]["addressShared"].get<bool>());
}

// A flood of new MACs: the scan keeps the first it hears up to its limit,
// still takes the announces of units it keeps, and counts the rest.
TEST(Queries, AScanKeepsAtMostItsLimitOfUnitsAndCountsTheRest) {
  std::vector<Arrival> flood;
  for (std::uint8_t last = 1; last <= 6; ++last) {
    flood.push_back({1, AnnounceFrom(Named("flood-" + std::to_string(last), last))});
  }
  unitwire::AnnounceFields renamed = Named("renamed", 2);  // a unit kept, heard again
  flood.push_back({1, AnnounceFrom(renamed)});
  FakeSession session(flood);
  ScanPlan plan;
  plan.wait = std::chrono::milliseconds(20);
  plan.maxUnits = 3;
  Progress progress(false);
  const ScanResult scan = Scan(session, plan, progress);
  std::vector<std::string> names;
  for (const FoundUnit& u : scan.units) names.push_back(HostNameText(u));
  EXPECT_EQ(names, (std::vector<std::string>{"flood-1", "flood-3", "renamed"}));
  EXPECT_EQ(scan.announcesLeftOut, 3u);
  EXPECT_EQ(scan.dropped, std::nullopt) << "a session without a socket cannot tell";
}

// Answers dropped by the system: the discovery goes again, up to the plan's
// rounds, until a round loses none and brings no unit not heard before; the
// units of every round are kept, and a command that has the unit it names
// needs no second round.
TEST(Queries, ADiscoveryWhoseAnswersWereDroppedIsSentAgainUntilARoundSettles) {
  struct Case {
    const char* name;
    // Per discovery (1-based), the units whose announces arrive.
    std::vector<std::vector<std::uint8_t>> answers;
    // Per discovery, the system's drop count once it has been sent; empty:
    // the system cannot tell.
    std::vector<std::uint32_t> dropsAfter;
    const char* named;  // a host name that is enough; null: the whole fleet
    int rounds;
    std::size_t units;
    std::optional<std::uint32_t> dropped;
    bool mayBeMissing;
    std::size_t maxUnits = 10000;
  };
  const Case cases[] = {
      {"nothing dropped: one discovery", {{1, 2, 3}}, {0}, nullptr, 1, 3, 0u, false},
      {"dropped past the unit limit: no further round can add a unit kept",
       {{1, 2, 3}, {4}},
       {5, 9},
       nullptr,
       1,
       2,
       5u,
       false,
       2},
      {"the system cannot tell: one discovery", {{1, 2}}, {}, nullptr, 1, 2, std::nullopt, false},
      {"dropped once: the lost units answer again, a third round finds no more",
       {{1}, {1, 2, 3}, {1, 2, 3}},
       {2, 2, 2},
       nullptr,
       3,
       3,
       2u,
       false},
      {"dropped twice, then a round that loses none and finds none new",
       {{1}, {1, 2}, {1, 2, 3}, {1, 2, 3}},
       {2, 3, 3, 3},
       nullptr,
       4,
       3,
       3u,
       false},
      {"dropped in every round: units may be missing",
       {{1}, {2}, {3}, {4}},
       {5, 9, 14, 20},
       nullptr,
       kDiscoveryRounds,
       4,
       20u,
       true},
      {"a lossless round that still brings a unit is not the last",
       {{1}, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}},
       {1, 1, 1, 1},
       nullptr,
       kDiscoveryRounds,
       4,
       1u,
       true},
      {"the unit named answered: no second round", {{1, 2}}, {7}, "u2", 1, 2, 7u, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Arrival> script;
    for (std::size_t round = 0; round < c.answers.size(); ++round) {
      for (std::uint8_t last : c.answers[round]) {
        script.push_back({round + 1, AnnounceFrom(Named("u" + std::to_string(last), last))});
      }
    }
    FakeSession session(script);
    for (std::size_t round = 0; round < c.dropsAfter.size(); ++round) {
      session.DropsAfter(round + 1, c.dropsAfter[round]);
    }
    ScanPlan plan;
    plan.wait = std::chrono::milliseconds(5);
    plan.maxUnits = c.maxUnits;
    if (c.named) {
      const std::string named = c.named;
      plan.enough = [named](const FoundUnit& u) { return HostNameText(u) == named; };
    }
    Progress progress(false);
    const ScanResult scan = Scan(session, plan, progress);
    EXPECT_EQ(scan.rounds, c.rounds);
    EXPECT_EQ(session.Sent().size(), static_cast<std::size_t>(c.rounds))
        << "one discovery a round, and nothing else";
    EXPECT_EQ(scan.units.size(), c.units);
    EXPECT_EQ(scan.droppedInScan, c.dropped);
    EXPECT_EQ(scan.mayBeMissing, c.mayBeMissing);
  }
}

// Each reply names itself by its first server: the test reads which reply,
// if any, each unit holds after the questions.
TEST(Queries, AStatusReplyCountsOnlyForTheQuestionItAnswers) {
  const std::uint32_t a = Ip(10, 0, 0, 1);
  const std::uint32_t e = Ip(10, 0, 0, 5);
  const std::uint32_t twin = Ip(10, 0, 0, 7);
  const std::uint32_t dhcpLease = Ip(10, 77, 0, 2);  // where the unit at 0.0.0.0 answers from
  struct Case {
    const char* what;
    std::vector<FoundUnit> units;
    std::vector<Arrival> script;
    std::vector<std::optional<std::uint32_t>> held;  // the reply each unit holds
    std::size_t questions;
  };
  const std::vector<FoundUnit> alone = {UnitAt(1, a)};
  const std::vector<FoundUnit> own = {UnitAt(1, a), UnitAt(5, e)};
  const std::vector<FoundUnit> ownAndBroadcast = {UnitAt(1, a), UnitAt(2, 0)};
  const std::vector<FoundUnit> twinsAndBroadcast = {UnitAt(3, twin), UnitAt(4, twin), UnitAt(2, 0)};
  const Case cases[] = {
      {"the unit's echo of a set, queued before the read-back, is no answer to it",
       alone,
       {{0, StatusFrom(a, 1)}, {1, StatusFrom(a, 2)}},
       {2},
       1},
      {"a second reply of the unit changes nothing",
       alone,
       {{1, StatusFrom(a, 1)}, {1, StatusFrom(a, 2)}},
       {1},
       1},
      {"a reply from an address no unit announced",
       alone,
       {{1, StatusFrom(Ip(10, 0, 0, 99), 1)}},
       {std::nullopt},
       1},
      {"units with addresses of their own are asked together and each takes its own",
       own,
       {{2, StatusFrom(e, 5)}, {2, StatusFrom(a, 1)}},
       {1, 5},
       2},
      {"a late reply of a unit with its own address does not land on one at 0.0.0.0",
       ownAndBroadcast,
       {{2, StatusFrom(a, 1)}, {2, StatusFrom(dhcpLease, 2)}},
       {std::nullopt, 2},
       2},
      {"two units at one address are not asked, and a reply from there is neither's",
       twinsAndBroadcast,
       {{0, StatusFrom(twin, 3)}, {1, StatusFrom(twin, 4)}, {1, StatusFrom(dhcpLease, 2)}},
       {std::nullopt, std::nullopt, 2},
       1},
      {"a zone table is no status reply", alone, {{1, TableFrom(a, true, 1)}}, {std::nullopt}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FoundUnit> units = c.units;
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < units.size(); ++i) all.push_back(i);
    FakeSession session(c.script);
    Progress progress(false);
    AskStatus(session, units, all, std::chrono::milliseconds(500), progress);
    EXPECT_EQ(session.Sent().size(), c.questions);
    ASSERT_EQ(units.size(), c.held.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
      SCOPED_TRACE("unit " + std::to_string(i));
      const std::optional<std::uint32_t> held =
          units[i].status ? std::optional<std::uint32_t>(units[i].status->servers[0].address)
                          : std::nullopt;
      EXPECT_EQ(held, c.held[i]);
    }
  }
}

// Units reached by broadcast are asked one at a time; however many there
// are, they share one timeout after the round of the others.
TEST(Queries, UnitsReachedByBroadcastShareOneTimeout) {
  std::vector<FoundUnit> units = {UnitAt(1, Ip(10, 0, 0, 1)), UnitAt(2, 0), UnitAt(3, 0),
                                  UnitAt(4, 0xFFFFFFFF), UnitAt(5, 0)};
  // The first unit at 0.0.0.0 never answers, and keeps the time shared by all.
  FakeSession session({{1, StatusFrom(Ip(10, 0, 0, 1), 1)}}, true);
  Progress progress(false);
  const std::size_t unasked =
      AskStatus(session, units, {0, 1, 2, 3, 4}, std::chrono::milliseconds(30), progress);
  EXPECT_EQ(unasked, 3u);
  EXPECT_EQ(session.Sent().size(), 2u);  // the unit of its own address, and the first alone
  EXPECT_TRUE(units[0].status.has_value());
  for (std::size_t i = 1; i < units.size(); ++i) EXPECT_FALSE(units[i].status) << i;
}

TEST(Queries, AZoneTableCountsOnlyForTheQuestionItAnswers) {
  const std::uint32_t d = Ip(10, 0, 0, 1);
  unitwire::AnnounceFields display = Named("display", 1, 0x00010005);
  display.softwareVersion = 0x0254;  // speaks the long form
  struct Case {
    const char* what;
    std::vector<Arrival> script;
    std::optional<std::uint8_t> firstLocation;  // of the table taken
  };
  const Case cases[] = {
      {"the old table sent straight after a set is no read-back",
       {{0, TableFrom(d, true, 7)}, {1, TableFrom(d, true, 9)}},
       9},
      {"a table of the form the display does not speak", {{1, TableFrom(d, false, 7)}}, {}},
      {"a table from another address", {{1, TableFrom(Ip(10, 0, 0, 2), true, 7)}}, {}},
      {"no table at all", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<FoundUnit> units = {Found(display)};
    FakeSession session(c.script);
    const std::optional<Bytes> table =
        AskZoneTable(session, units, 0, std::chrono::milliseconds(500));
    EXPECT_EQ(session.Sent().size(), 1u);
    const std::optional<Bytes> expected =
        c.firstLocation ? std::optional<Bytes>(TableFrom(d, true, *c.firstLocation).block)
                        : std::nullopt;
    EXPECT_EQ(table, expected);
  }
}

}  // namespace
}  // namespace tesk::ctl
