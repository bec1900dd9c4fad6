// SPDX-License-Identifier: MIT

// The fleet document: what a backup writes comes back byte for byte, and a
// hand-edited mistake is named by file, unit, field and reason.
#include "ctl/fleet_backup.h"

#include <gtest/gtest.h>

#include <functional>

#include "protocol/zone_rules.h"
#include "tests/ctl/ctl_units.h"

namespace tesk::ctl {
namespace {

using test::Found;
using test::Named;

// Builds a fleet of five units in memory, writes it as the JSON document and reads it back, then
// feeds the reader damaged copies. Zones and Servers make unit answers from wire fields, Fleet
// turns them into saved units with SaveUnit, and Read parses text that must be accepted. The
// failure cases start from the same fleet through Edited, so an index such as units[4] rests on
// the MAC order the writer gives, which is 1, 3, 5, 7, 9 by last byte.
constexpr std::uint32_t kDisplayType = 0x00010010;

// The table goes through wire bytes and Load instead of being filled by hand, so it holds what a
// unit's answer would leave in it. A failed load is reported with EXPECT because ASSERT cannot be
// used in a function that returns a value.
SavedZones Zones(bool longForm, const std::vector<unitwire::ZoneFields>& zones) {
  unitwire::ZoneTableFields f;
  f.longForm = longForm;
  f.pageCountByte = 3;
  f.holdTimeByte = 17;
  f.zonesPerPageByte = 4;
  f.zones = zones;
  const unitwire::Bytes b = unitwire::ZoneTableBytes(f);
  SavedZones z;
  z.longForm = longForm;
  EXPECT_TRUE(z.table.Load(b.data(), b.size(), longForm));
  return z;
}

// The first figure of a server is its address mode and the second whether it is on. The second
// server is off, yet has mode 3 and an address, so a document that dropped the details of servers
// that are off would be noticed.
unitwire::StatusFields Servers() {
  unitwire::StatusFields s;
  s.servers[0] = {0, 1, 0, 0, unitwire::Ip(10, 0, 0, 1)};
  s.servers[1] = {3, 0, 0, 0, unitwire::Ip(10, 0, 0, 2)};
  return s;
}

// A fleet with every kind of unit the document must carry: 8-bit host
// names and legends, codes of 100 and more, both forms, and units that did
// not answer a question; listed out of MAC order.
FleetBackup Fleet() {
  FleetBackup b;
  auto longDisplay = Named("Halle\xE9\x01", 9, kDisplayType);  // 8-bit, and a control byte
  b.units.push_back(SaveUnit(Found(longDisplay, Servers()),
                             Zones(true, {{1, 0, 6, unitwire::Legend("LONDON")},
                                          {200, 0xFF, 6, unitwire::Legend("Z\xFCRICH")},
                                          {99, 3, 10, unitwire::Legend("0123456789")}})));
  auto shortDisplay = Named("wall", 3, kDisplayType);
  // Software 2.53 speaks the short form, which has to agree with the table saved below.
  shortDisplay.softwareVersion = 0x0253;
  b.units.push_back(SaveUnit(Found(shortDisplay, Servers()),
                             Zones(false, {{150, 1, 4, unitwire::Legend("ROME")}})));
  b.units.push_back(SaveUnit(Found(Named("master", 5), Servers()), std::nullopt));
  // Heard in the scan, but neither answered its status nor sent its table.
  b.units.push_back(SaveUnit(Found(Named("silent", 1, kDisplayType)), std::nullopt));
  auto old = Named("old", 7);
  old.softwareVersion = 0x0100;  // does not report its IP mode
  b.units.push_back(SaveUnit(Found(old, Servers()), std::nullopt));
  return b;
}

FleetBackup Read(const std::string& text) {
  FleetBackup b;
  std::string error;
  EXPECT_TRUE(ReadFleetBackup(text, "fleet.json", &b, &error)) << error;
  return b;
}

// Compares two written texts, so a field the reader loses shows up in the second one. A value the
// writer itself loses would be absent from both, which is why the fields are then checked one by
// one against what Fleet put in.
TEST(FleetBackup, WhatIsWrittenReadsBackByteForByte) {
  const std::string text = FleetBackupText(Fleet());
  const FleetBackup back = Read(text);
  EXPECT_EQ(FleetBackupText(back), text);
  // Stops here on a wrong count, as the indexes up to 4 used below would run past the end.
  ASSERT_EQ(back.units.size(), 5u);

  // One unit per MAC, in MAC order.
  for (std::size_t i = 1; i < back.units.size(); ++i) {
    // Strictly less, so a repeated MAC fails as well as a wrong order.
    EXPECT_LT(back.units[i - 1].mac, back.units[i].mac);
  }
  const SavedUnit& silent = back.units[0];
  EXPECT_FALSE(silent.Complete());
  EXPECT_EQ(silent.missing, (std::vector<std::string>{"status", "zones"}));
  EXPECT_FALSE(silent.ntp);
  EXPECT_FALSE(silent.zones);

  const SavedUnit& shortDisplay = back.units[1];
  ASSERT_TRUE(shortDisplay.zones);
  EXPECT_FALSE(shortDisplay.zones->longForm);
  // 150 does not fit a signed byte, so a sign slip on the way out or in would show here.
  EXPECT_EQ(shortDisplay.zones->table.location[0], 150);

  const SavedUnit& old = back.units[3];
  EXPECT_FALSE(old.ipMode);
  // Neither the unreported IP mode nor the absent zone table counts as missing: software 1.00
  // cannot give the first, and a unit that is not a display has no second.
  EXPECT_TRUE(old.Complete());

  const SavedUnit& display = back.units[4];
  // Seven bytes again, although 0xE9 takes two bytes in the UTF-8 text and 0x01 takes six
  // characters as an escape.
  EXPECT_EQ(display.hostName, (Bytes{'H', 'a', 'l', 'l', 'e', 0xE9, 0x01}));
  ASSERT_TRUE(display.ntp);
  EXPECT_EQ((*display.ntp)[0], (SavedServer{true, 0, unitwire::Ip(10, 0, 0, 1)}));
  EXPECT_EQ((*display.ntp)[1], (SavedServer{false, 3, unitwire::Ip(10, 0, 0, 2)}));
  ASSERT_TRUE(display.zones);
  const ZoneTable& t = display.zones->table;
  EXPECT_TRUE(display.zones->longForm);
  EXPECT_EQ(t.pageCount, 3);
  EXPECT_EQ(t.holdTime, 17);
  EXPECT_EQ(t.zonesPerPageCode, 4);
  EXPECT_EQ(t.location[1], 200);
  // The backup keeps all eight flag bits, although a set sent to a unit can carry only bits 0 and
  // 1.
  EXPECT_EQ(t.flags[1], 0xFF);
  EXPECT_EQ(LegendBytes(t, 1), (Bytes{'Z', 0xFC, 'R', 'I', 'C', 'H'}));
  // Ten bytes is the longest legend the reader accepts; it must come back without losing its last
  // byte.
  EXPECT_EQ(LegendBytes(t, 2).size(), 10u);
}

TEST(FleetBackup, TheTextIsOneCharacterPerByteAndControlsAreEscaped) {
  const std::string text = FleetBackupText(Fleet());
  // 0xE9 is U+00E9 in UTF-8, 0x01 its JSON escape: nothing raw reaches a file.
  EXPECT_NE(text.find("\"Halle\xC3\xA9\\u0001\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"Z\xC3\xBCRICH\""), std::string::npos);
  // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would fail the comparison with
  // 0x20 without the cast.
  for (const char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
  // Keys in one order, whichever order the document was read in.
  EXPECT_LT(text.find("\"schema\""), text.find("\"version\""));
  EXPECT_LT(text.find("\"identity\""), text.find("\"network\""));
  EXPECT_LT(text.find("\"network\""), text.find("\"ntp\""));
}

// The document written, with one edit applied.
std::string Edited(const std::function<void(Json&)>& edit) {
  // Built afresh for each case, so that the edits do not add up.
  Json doc = FleetBackupDocument(Fleet());
  edit(doc);
  return doc.dump(2);
}

TEST(FleetBackup, AHandEditedMistakeNamesFileUnitFieldAndReason) {
  // units[4] is 00:1A:2B:00:00:09, the long-form display; [1] the short one.
  const struct {
    const char* name;
    std::function<void(Json&)> edit;
    // Part of the expected message. Units are counted from 1 and array fields from 0, so the first
    // zone of units[4] is named as unit 5, zones[0]. Characters are counted from 1 and not by
    // bytes: AB followed by E2 82 AC is three characters, and the third is the one refused. For a
    // repeated MAC the later unit in the document is named.
    const char* error;
  } cases[] = {
      {"legend too long",
       [](Json& d) { d["units"][4]["zones"]["zones"][0]["legend"] = "ELEVENCHARS"; },
       "fleet.json: unit 5 (00:1A:2B:00:00:09): zones.zones[0].legend: longer than 10 bytes"},
      {"legend beyond one byte",
       [](Json& d) { d["units"][4]["zones"]["zones"][0]["legend"] = "AB\xE2\x82\xAC"; },
       "zones.zones[0].legend: character 3 is not one byte"},
      {"location beyond a byte",
       [](Json& d) { d["units"][4]["zones"]["zones"][2]["location"] = 256; },
       "zones.zones[2].location: expected a whole number from 0 to 255, got 256"},
      {"short form with page settings", [](Json& d) { d["units"][1]["zones"]["pageCount"] = 2; },
       "unit 2 (00:1A:2B:00:00:03): zones.pageCount: the short form carries no page settings"},
      {"zone missing", [](Json& d) { d["units"][1]["zones"]["zones"].erase(0); },
       "zones.zones: expected 16 zones (the short form), got 15"},
      {"bad address", [](Json& d) { d["units"][4]["network"]["gateway"] = "10.0.0"; },
       "network.gateway: expected an address such as 10.0.0.5, got \"10.0.0\""},
      {"bad MAC", [](Json& d) { d["units"][2]["mac"] = "00:1A:2B"; },
       "unit 3 (00:1A:2B): mac: expected six hex bytes"},
      {"same MAC twice", [](Json& d) { d["units"][2]["mac"] = "00:1A:2B:00:00:09"; },
       "unit 5 (00:1A:2B:00:00:09): mac: a second unit of this MAC"},
      {"three servers", [](Json& d) { d["units"][4]["ntp"].erase(3); }, "ntp: expected 4 servers"},
      {"enabled as a number", [](Json& d) { d["units"][4]["ntp"][0]["enabled"] = 1; },
       "ntp[0].enabled: expected true or false, got 1"},
      {"a typo in a key",
       [](Json& d) {
         // The edit leaves two mistakes, mask missing and maks unknown. The unknown key is the one
         // expected in the message, since it shows the typo itself.
         d["units"][4]["network"].erase("mask");
         d["units"][4]["network"]["maks"] = "255.0.0.0";
       },
       "network.maks: unknown key"},
      {"a key left out", [](Json& d) { d["units"][4]["identity"].erase("model"); },
       "identity.model: missing"},
      {"complete but missing", [](Json& d) { d["units"][0]["complete"] = true; },
       "unit 1 (00:1A:2B:00:00:01): complete: true, but \"missing\" names"},
      {"servers of a unit that did not answer",
       [](Json& d) { d["units"][0]["ntp"] = d["units"][4]["ntp"]; },
       "ntp: given, but \"missing\" names \"status\""},
      {"a host name with NUL",
       [](Json& d) { d["units"][4]["network"]["hostName"] = std::string("a\0b", 3); },
       "network.hostName: holds U+0000"},
      {"a control byte in the reason is escaped",
       [](Json& d) { d["units"][4]["network"]["address"] = "\x1b[2J"; },
       "network.address: expected an address such as 10.0.0.5, got \"\\\\u001b[2J\""},
      {"another document", [](Json& d) { d["schema"] = "zones"; },
       "fleet.json: schema: expected \"tesk-fleet-backup\""},
      {"a later version", [](Json& d) { d["version"] = 7; },
       "fleet.json: version: the document is of version 7, which needs a later teskctl (this "
       "one reads up to version 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FleetBackup b;
    // Starts from a backup that already holds one unit, so the last check can tell a reader that
    // fills or clears its output before it finds the mistake.
    b.units.resize(1);
    std::string error;
    EXPECT_FALSE(ReadFleetBackup(Edited(c.edit), "fleet.json", &b, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // The message quotes text from the document, which may hold control bytes, so it has to stay
    // one line without any of them.
    EXPECT_EQ(error.find('\n'), std::string::npos);
    for (const char ch : error) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << error;
    EXPECT_EQ(b.units.size(), 1u) << "a failed read leaves the backup as it was";
  }
}

TEST(FleetBackup, TextThatIsNotJsonIsPlacedByLineAndColumn) {
  FleetBackup b;
  std::string error;
  EXPECT_FALSE(ReadFleetBackup("{\n  \"schema\": \x1b\x9b", "f.json", &b, &error));
  EXPECT_EQ(error.rfind("f.json: line 2, column 13: not valid JSON", 0), 0u) << error;
  for (const char ch : error) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << error;
}

}  // namespace
}  // namespace tesk::ctl
