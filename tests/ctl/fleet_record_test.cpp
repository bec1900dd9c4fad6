// SPDX-License-Identifier: MIT

// What a backup says against the fleet now: the fields diff names, the
// sets restore sends, and what it refuses for a unit or a set that cannot
// carry the saved value.
#include "ctl/fleet_record.h"

#include <gtest/gtest.h>

#include <functional>

#include "ctl/command_line.h"
#include "protocol/zone_rules.h"
#include "tests/ctl/ctl_units.h"

namespace tesk::ctl {
namespace {

using test::Found;
using test::Named;
using unitwire::Ip;

// Pairs a saved unit with the same unit as it answers now, changes one side and checks what
// follows. Unchanged builds a pair without any difference, a case alters it, and Differences or
// PlanRestore runs on the result. Diff cases expect the texts of the changed fields, restore cases
// expect the network, NTP or zone set to be planned with the saved values, and refusal cases
// expect reasons and an empty plan. The last test checks how the command line reads the options of
// these commands.
constexpr std::uint32_t kDisplayType = 0x00010010;

// Goes through the wire encoding and Load, as the answer of a unit does. The page count 2 and hold
// time 8 are the values that the diff of a long form against a short one shows turning to null.
ZoneTable Table(bool longForm, const std::vector<unitwire::ZoneFields>& zones) {
  unitwire::ZoneTableFields f;
  f.longForm = longForm;
  f.pageCountByte = 2;
  f.holdTimeByte = 8;
  f.zonesPerPageByte = 4;
  f.zones = zones;
  const unitwire::Bytes b = unitwire::ZoneTableBytes(f);
  ZoneTable t;
  EXPECT_TRUE(t.Load(b.data(), b.size(), longForm));
  return t;
}

// The third figure is the length of the legend. The second zone has a code above 127 and a flag
// set, and no restore case changes it, so it can show that a planned table carries the untouched
// zones too.
const std::vector<unitwire::ZoneFields> kZones = {{1, 0, 6, unitwire::Legend("LONDON")},
                                                  {150, 1, 4, unitwire::Legend("BASE")}};

unitwire::AnnounceFields Display(bool longForm) {
  auto f = Named("wall", 3, kDisplayType);
  // The form follows from the software: 2.60 speaks the long form and 2.53 the short one. A case
  // that wants the other form therefore changes the version and does not set a form.
  f.softwareVersion = longForm ? 0x0260 : 0x0253;
  f.ipMode = 0;
  return f;
}

// The first two servers are on. The other two keep their defaults, off and without an address, and
// the cases that turn one on or give it an address start from that.
unitwire::StatusFields Servers(std::uint32_t second) {
  unitwire::StatusFields s;
  s.servers[0] = {0, 1, 0, 0, Ip(10, 0, 0, 1)};
  s.servers[1] = {0, 1, 0, 0, second};
  return s;
}

// A unit as saved, and the same unit as it answers now.
struct Pair {
  SavedUnit saved;
  FoundUnit now;
  // The zone table as it is now, apart from the unit because PlanRestore takes it as an argument
  // of its own.
  std::optional<ZoneTable> table;
};

// The saved side is made from the other two, so these must be filled first. Both sides then agree
// until a case changes one, and any difference found comes from that change.
Pair Unchanged(bool longForm = true) {
  Pair p;
  p.now = Found(Display(longForm), Servers(Ip(10, 0, 0, 2)));
  p.table = Table(longForm, kZones);
  p.saved = SaveUnit(p.now, SavedZones{longForm, *p.table});
  return p;
}

std::vector<std::string> Fields(const RestorePlan& plan) {
  std::vector<std::string> out;
  for (const Refusal& r : plan.refusals) out.push_back(r.field + ": " + r.reason);
  return out;
}

TEST(FleetRecord, DiffNamesEachChangedFieldSavedThenNow) {
  const struct {
    const char* name;
    std::function<void(Pair&)> change;
    // Listed in the order Differences gives them, since the two lists are compared as they stand.
    std::vector<std::string> named;
  } cases[] = {
      {"nothing", [](Pair&) {}, {}},
      {"an address",
       [](Pair& p) { p.now.announce.address = Ip(10, 0, 0, 99); },
       {"network.address: \"10.0.0.3\" -> \"10.0.0.99\""}},
      {"an 8-bit legend and a code of 150",
       [](Pair& p) {
         // 0xDC is a single byte in the unit. The diff shows it as U+00DC, which is C3 9C in
         // UTF-8, so the expected text is one byte longer than the legend.
         StoreLegendBytes(*p.table, 0, {'Z', 0xDC, 'R'});
         p.table->location[1] = 3;
       },
       {"zones.zones[0].legend: \"LONDON\" -> \"Z\xC3\x9CR\"",
        "zones.zones[1].location: 150 -> 3"}},
      {"a host name, once",
       [](Pair& p) { p.now.announce.hostName[0] = 'W'; },
       {"network.hostName: \"wall\" -> \"Wall\""}},
      {"a server",
       [](Pair& p) { p.now.status->servers[1].enabled = 0; },
       {"ntp[1].enabled: true -> false"}},
      {"the software, and with it the form",
       [](Pair& p) { p.now.announce.softwareVersion = 0x0253; },
       {"identity.software: \"2.60\" -> \"2.53\"", "zones.form: \"long\" -> \"short\"",
        "zones.pageCount: 2 -> null", "zones.holdTime: 8 -> null",
        "zones.zones[16].location: 0 -> none"}},
      {"a status that did not come is not a change", [](Pair& p) { p.now.status.reset(); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p = Unchanged();
    c.change(p);
    // Taken from the software and not from the table: the case that changes the version leaves
    // p.table as it was loaded, in the long form, and the version alone says that the unit now
    // speaks the short one.
    const bool longNow = UsesLongZoneForm(p.now.announce.softwareVersion);
    const SavedUnit now = SaveUnit(p.now, SavedZones{longNow, *p.table});
    std::vector<std::string> named;
    for (const Changed& d : Differences(p.saved, now)) {
      named.push_back(d.field + ": " + d.saved + " -> " + d.now);
    }
    // The form change names every zone past 16; the first stands for them.
    if (named.size() > c.named.size() && !c.named.empty()) named.resize(c.named.size());
    // A case that expects no change is compared uncut, as cutting its list to nothing would let it
    // pass whatever was found. The short form has the indexes 0 to 15, so the first zone it lacks
    // is zones[16].
    EXPECT_EQ(named, c.named);
  }
}

TEST(FleetRecord, RestoreSendsOnlyTheSetsThatDiffer) {
  const struct {
    const char* name;
    std::function<void(Pair&)> change;
    // The sets that must be in the plan. Leaving out an equal set matters as much as sending a
    // changed one, so all three are checked in every case.
    bool network, ntp, zones;
  } cases[] = {
      {"nothing", [](Pair&) {}, false, false, false},
      {"an address", [](Pair& p) { p.now.announce.address = Ip(10, 0, 0, 99); }, true, false,
       false},
      {"a host name", [](Pair& p) { p.now.announce.hostName[0] = 'W'; }, true, false, false},
      {"a server", [](Pair& p) { p.now.status->servers[1].address = Ip(10, 0, 0, 9); }, false, true,
       false},
      // A set carries no address mode.
      {"only an address mode", [](Pair& p) { p.now.status->servers[1].addressMode = 2; }, false,
       false, false},
      {"a legend", [](Pair& p) { StoreLegendBytes(*p.table, 0, {'P'}); }, false, false, true},
      {"the hold time", [](Pair& p) { p.table->holdTime = 3; }, false, false, true},
      {"a zone beyond what the set sends is not", [](Pair&) {}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p = Unchanged();
    c.change(p);
    // A default RestoreSets leaves all three sets open, so what is absent from the plan is absent
    // because nothing in it differs.
    const RestorePlan plan = PlanRestore(p.saved, p.now, p.table, RestoreSets{});
    // The message is evaluated on failure alone, and then there is at least one refusal, so
    // front() has something to return.
    EXPECT_TRUE(plan.refusals.empty()) << Fields(plan).front();
    EXPECT_EQ(plan.network.has_value(), c.network);
    EXPECT_EQ(plan.ntp.has_value(), c.ntp);
    EXPECT_EQ(plan.zones.has_value(), c.zones);
    if (plan.zones) {
      // The case changed p.table, so the values to expect are taken from a fresh pair.
      const Pair back = Unchanged();
      EXPECT_EQ(LegendBytes(*plan.zones, 0), LegendBytes(*back.table, 0));
      EXPECT_EQ(plan.zones->holdTime, back.table->holdTime);
      // No case touches this zone, yet it has to be in the plan: the set carries the table and not
      // just the zone that differs.
      EXPECT_EQ(plan.zones->location[1], 150);
    }
    if (plan.network) {
      // Both fields are checked whichever of them changed. A changed address still sends the host
      // name, and a changed host name still sends the address.
      EXPECT_EQ(plan.network->address, Ip(10, 0, 0, 3));
      EXPECT_EQ(plan.network->hostName, "wall");
    }
    if (plan.ntp) {
      EXPECT_EQ((*plan.ntp)[1].address, Ip(10, 0, 0, 2));
    }
    // --only leaves out the others.
    const RestorePlan none = PlanRestore(p.saved, p.now, p.table, RestoreSets{false, false, false});
    EXPECT_TRUE(none.Empty());
  }
}

// What restore sends for the servers leaves diff nothing to name: a server
// that is off holds an address too, and gets the saved one back.
TEST(FleetRecord, ARestoreOfTheServersLeavesNothingForDiffToName) {
  const struct {
    const char* name;
    std::function<void(StatusInfo&)> change;
  } cases[] = {
      {"a server moved", [](StatusInfo& s) { s.servers[1].address = Ip(10, 0, 0, 9); }},
      {"a server turned off", [](StatusInfo& s) { s.servers[1].enabled = 0; }},
      {"a server that was off turned on",
       [](StatusInfo& s) {
         // This server was saved as off and without an address. The plan has to turn it off and
         // take the address away as well, since turning it off alone would leave an address for
         // diff to name.
         s.servers[2].enabled = 1;
         s.servers[2].address = Ip(10, 0, 0, 7);
       }},
      {"a server that is off given an address",
       [](StatusInfo& s) { s.servers[3].address = Ip(10, 0, 0, 8); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p = Unchanged();
    c.change(*p.now.status);
    const RestorePlan plan = PlanRestore(p.saved, p.now, p.table, RestoreSets{});
    // The loop below reads the plan, so a missing set must end the test here.
    ASSERT_TRUE(plan.ntp) << "nothing to send";
    for (std::size_t k = 0; k < plan.ntp->size(); ++k) {
      // Plays the unit that accepts the set. Just these two fields are copied because the set
      // carries no address mode; whatever mode the unit has stays.
      p.now.status->servers[k].enabled = (*plan.ntp)[k].enabled;
      p.now.status->servers[k].address = (*plan.ntp)[k].address;
    }
    std::vector<std::string> named;
    // Differences compares two saved units, so the unit is saved again after the set has been
    // applied.
    for (const Changed& d : Differences(p.saved, SaveUnit(p.now, SavedZones{true, *p.table}))) {
      named.push_back(d.field + ": " + d.saved + " -> " + d.now);
    }
    EXPECT_EQ(named, std::vector<std::string>{});
  }
}

TEST(FleetRecord, WhatTheUnitOrASetCannotCarryIsRefusedByField) {
  const struct {
    const char* name;
    std::function<void(Pair&)> change;
    // The complete list in order, so a case has to name each reason it brings about or avoid it.
    std::vector<std::string> refused;
  } cases[] = {
      {"a zone table onto a master",
       [](Pair& p) { p.now = Found(Named("master", 3), Servers(Ip(10, 0, 0, 2))); },
       {"zones: the unit is not a time zone display (" + ModelText(Found(Named("m", 3))) +
        "), and has no zone table"}},
      {"an 8-bit legend onto a short-form display",
       [](Pair& p) {
         // 0xDC is above 0x7F, which matters here because the unit speaks the short form. The
         // saved page count of 2 has no place in that form either, hence the second refusal.
         StoreLegendBytes(p.saved.zones->table, 0, {'Z', 0xDC});
         p.now = Found(Display(false), Servers(Ip(10, 0, 0, 2)));
         p.table = Table(false, kZones);
       },
       {"zones.zones[0].legend: character 2 is above U+007F, and a short-form display takes "
        "7-bit legends only",
        "zones.pageCount: the unit speaks the short form, which carries no page settings"}},
      {"zones beyond the short form",
       [](Pair& p) {
         // Index 20 lies past index 15, the last zone of the short form, so the saved zone has
         // nowhere to go.
         p.saved.zones->table.location[20] = 26;
         // With the default page settings nothing is lost by leaving them out, so the zone is the
         // one thing refused. The values 2 and 8 of the case before would add a refusal.
         p.saved.zones->table.pageCount = zones::kDefaultPageCount;
         p.saved.zones->table.holdTime = zones::kDefaultHoldTime;
         p.now = Found(Display(false), Servers(Ip(10, 0, 0, 2)));
         p.table = Table(false, kZones);
       },
       {"zones.zones[20]: the unit speaks the short form, which carries 16 zones"}},
      {"flag bits the set does not carry",
       [](Pair& p) { p.saved.zones->table.flags[0] = 0x80; },
       {"zones.zones[0].flags: the set carries only bits 0 and 1 (values 0 to 3), got 128"}},
      {"a page count out of range",
       [](Pair& p) { p.saved.zones->table.pageCount = 9; },
       {"zones.pageCount: the set carries 1 to 3, got 9"}},
      {"an 8-bit host name",
       [](Pair& p) {
         p.saved.hostName = {'w', 0xE4, 'l'};
         p.now.announce.hostName[0] = 'x';
       },
       {"network.hostName: holds a byte that is not printable ASCII, and a set takes ASCII "
        "host names only"}},
      {"a mode the saved unit never reported",
       [](Pair& p) {
         // The changed address makes a network set necessary, and that set needs a mode which the
         // saved unit cannot supply.
         p.saved.ipMode.reset();
         p.saved.address = Ip(10, 0, 0, 4);
       },
       {"network.ipMode: null: the saved unit's software did not report its IP mode, and a set "
        "must carry one"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p = Unchanged();
    c.change(p);
    const RestorePlan plan = PlanRestore(p.saved, p.now, p.table, RestoreSets{});
    EXPECT_EQ(Fields(plan), c.refused);
    // One refused field empties the plan. The set is not sent with that field left out or altered.
    EXPECT_TRUE(plan.Empty()) << "a refused unit is sent nothing";
  }
}

TEST(FleetRecord, RestoreOptionsOfTheCommandLine) {
  // The list is a copy, so the program name can go in front of it. The parser then sees the
  // arguments as main does, with the first real one at index 1.
  const auto parse = [](std::vector<const char*> args) {
    args.insert(args.begin(), "teskctl");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
  };
  // The two MACs are written differently, in lower case with dashes and in upper case with colons.
  // Both have to come out in the second spelling.
  const auto as = parse(
      {"restore", "f.json", "--only", "zones,ntp", "--as", "00-1a-2b-00-00-01=00:1A:2B:00:00:02"});
  ASSERT_TRUE(as.invocation) << as.err;
  EXPECT_EQ(as.invocation->command, Command::kRestore);
  // --only names the sets to keep, so the one it does not name is turned off. The order of the
  // names does not matter: zones stands before ntp here.
  EXPECT_FALSE(as.invocation->onlyNetwork);
  EXPECT_TRUE(as.invocation->onlyNtp && as.invocation->onlyZones);
  ASSERT_EQ(as.invocation->restoreAs.size(), 1u);
  EXPECT_EQ(as.invocation->restoreAs[0],
            (std::pair<std::string, std::string>{"00:1A:2B:00:00:01", "00:1A:2B:00:00:02"}));
  const auto whole = parse({"diff", "f.json"});
  ASSERT_TRUE(whole.invocation) << whole.err << " (the whole fleet needs no selector)";
  EXPECT_EQ(parse({"backup", "-o", "x.json"}).invocation->outputFile, "x.json");

  const struct {
    std::vector<const char*> args;
    // Part of the message. In the case that ends with \"may be named once\" two saved units, 01
    // and 03, are both sent to 02, which would leave one unit with two sets of values.
    const char* error;
  } faults[] = {
      {{"diff"}, "name the backup document"},
      {{"restore", "f", "--only", "network,time"}, "--only \"network,time\": expected network"},
      {{"restore", "f", "--as", "00:1A:2B:00:00:01"}, "expected OLD-MAC=NEW-MAC"},
      {{"restore", "f", "--as", "00:1A:2B:00:00:01=unit"}, "--as \"unit\": expected a MAC"},
      {{"restore", "f", "--as", "00:1A:2B:00:00:01=00:1A:2B:00:00:02", "--as",
        "00:1A:2B:00:00:03=00:1A:2B:00:00:02"},
       "may be named once"},
      {{"diff", "f", "--format", "csv"}, "--format \"csv\": expected table or json"},
  };
  for (const auto& f : faults) {
    // Several cases begin with restore, so the last argument is added to tell them apart.
    SCOPED_TRACE(f.args[0] + std::string(" ") + f.args.back());
    const auto r = parse(f.args);
    EXPECT_FALSE(r.invocation);
    EXPECT_EQ(r.exitCode, kExitUsage);
    EXPECT_NE(r.err.find(f.error), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace tesk::ctl
