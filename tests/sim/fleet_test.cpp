// SPDX-License-Identifier: MIT

// Fleet files and generated fleets.
#include "tools/unitsim/fleet.h"

#include <gtest/gtest.h>

#include <set>

#include "tools/unitsim/unit_behaviour.h"

namespace tesk::sim {
namespace {

using unitwire::Ip;

const std::string kDemoFleet = std::string(TESK_SOURCE_DIR) + "/tools/unitsim/fleets/demo.json";

// The checks ask for at least one unit of each kind, so the demo fleet can grow without breaking
// them, and one unit may satisfy several. Only the MAC check at the end looks at the fleet as a
// whole.
TEST(DemoFleet, HoldsEveryKindOfUnitThatTheDemoPromises) {
  std::string error;
  const auto fleet = LoadFleet(kDemoFleet, &error);
  ASSERT_TRUE(fleet) << error;

  // One unit for each row of the model label table.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> models = {
      {0x00010000, 0xFFFF0000},  // time zone display, any variant
      {0x00020000, 0xFFFFFFFF}, {0x00020200, 0xFFFFFFFF}, {0x00020400, 0xFFFFFFFF},
      {0x00020408, 0xFFFFFFFF}, {0x00020000, 0xFFFF0000},  // master clock, other variant
      {0x00030000, 0xFFFF0000}, {0x00000000, 0xFFFF0000},  // dynamo display, digital clock
  };
  for (const auto& [word, mask] : models) {
    const bool present = std::any_of(fleet->begin(), fleet->end(), [&](const SimUnit& u) {
      // The mask decides how much of the word counts. Under 0xFFFF0000 the variant is ignored, so
      // 0x00010005 satisfies the row 0x00010000; under 0xFFFFFFFF the word must match exactly.
      return (u.announce.deviceType & mask) == word;
    });
    EXPECT_TRUE(present) << std::hex << "device type " << word << " under mask " << mask;
  }
  // Takes any predicate, so each requirement below can state its own condition next to the message
  // that names it.
  const auto count = [&](auto predicate) {
    return std::count_if(fleet->begin(), fleet->end(), predicate);
  };
  // The shift drops the variant: 0x00020408 becomes 2, as does 0x00020000.
  const auto isMaster = [](const SimUnit& u) { return (u.announce.deviceType >> 16) == 2; };
  EXPECT_GE(count([&](const SimUnit& u) { return isMaster(u) && u.announce.ipMode == 1; }), 1)
      << "a master clock on DHCP";
  EXPECT_GE(count([](const SimUnit& u) { return u.announce.ipMode == 2; }), 1) << "full DHCP";
  // Uses the version as announced, not the `softwareVersion` field, since a unit with the 76-byte
  // announce does not report what that field holds. 0x0254 is the first version that uses the long
  // form, so this count and the next one split the displays between them.
  EXPECT_GE(count([](const SimUnit& u) {
              return IsZoneDisplay(u) && AnnouncedSoftwareVersion(u) < 0x0254;
            }),
            1)
      << "a short-form zone display";
  EXPECT_GE(count([](const SimUnit& u) {
              return IsZoneDisplay(u) && AnnouncedSoftwareVersion(u) >= 0x0254;
            }),
            1)
      << "a long-form zone display";
  EXPECT_GE(count([](const SimUnit& u) { return u.announce.shortForm; }), 1) << "76-byte announce";
  // 32 bytes is the longest host name a fleet file may give; the fault cases below reject 33.
  EXPECT_GE(count([](const SimUnit& u) { return u.announce.hostName.size() == 32; }), 1)
      << "a 32-byte host name";
  EXPECT_GE(count([](const SimUnit& u) {
              // Where char is signed, a byte such as 0xFC is negative and would never exceed 0x7F
              // without the cast.
              return std::any_of(u.announce.hostName.begin(), u.announce.hostName.end(),
                                 [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
            }),
            1)
      << "an 8-bit host name";

  // A set keeps one copy of each address, so a repeated MAC leaves it smaller than the fleet.
  std::set<std::string> macs;
  for (const SimUnit& u : *fleet)
    macs.insert(std::string(u.announce.mac.begin(), u.announce.mac.end()));
  EXPECT_EQ(macs.size(), fleet->size()) << "every MAC once";
}

// Mixes the notations a fleet file may use: hex digits in either case, versions as a plain number
// (259) or as a hex string ("0x0254"), and an identifier as spaced bytes. Most values are unusual
// ones, so that a default could hardly pass for a value that was read.
TEST(FleetFile, ReadsEveryFieldAsWritten) {
  std::string error;
  const auto fleet = ParseFleet(R"({"units": [{
      "mac": "0a:0B:0c:0D:0e:0F", "hostName": "Z\u00fcrich", "address": "10.77.1.2",
      "subnet": "255.255.0.0", "gateway": "10.77.0.1", "unitId": "01 02 03 04 05 06 07 08 09 0a 0b 0c",
      "deviceType": "0x00010005", "bootloaderVersion": 259, "softwareVersion": "0x0254",
      "timeZoneVersion": "0x0110", "ipMode": 3, "announceBytes": 76, "replyDelayMs": 25,
      "status": {"syncSource": 1, "locked": 1, "servers": [{}, {"addressMode": 2, "enabled": 1,
                 "status": 12, "lockState": 4, "address": "10.77.0.5"}]},
      "zones": {"pageCount": 19, "holdTime": 21, "zonesPerPageCode": 15,
                "entries": [{"location": 99, "flags": 255, "legend": "AB", "legendLength": 11}]}
    }]})",
                                &error);
  ASSERT_TRUE(fleet) << error;
  // Fatal, because `front()` on an empty fleet would be undefined.
  ASSERT_EQ(fleet->size(), 1u);
  const SimUnit& u = fleet->front();
  const std::array<std::uint8_t, 6> mac{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
  EXPECT_EQ(u.announce.mac, mac);
  // The JSON escape for ü becomes the single byte 0xFC, not the two bytes it takes in UTF-8.
  EXPECT_EQ(u.announce.hostName, "Z\xFCrich");
  EXPECT_EQ(u.announce.address, Ip(10, 77, 1, 2));
  EXPECT_EQ(u.announce.subnet, Ip(255, 255, 0, 0));
  EXPECT_EQ(u.announce.gateway, Ip(10, 77, 0, 1));
  EXPECT_EQ(u.announce.unitId, (UnitId{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(u.announce.deviceType, 0x00010005u);
  EXPECT_EQ(u.announce.bootloaderVersion, 259);
  EXPECT_EQ(u.announce.softwareVersion, 0x0254);
  EXPECT_EQ(u.announce.timeZoneVersion, 0x0110);
  EXPECT_EQ(u.announce.ipMode, 3);
  // The file gives a size in bytes, and 76 turns into the `shortForm` flag; 84 is the only other
  // size accepted.
  EXPECT_TRUE(u.announce.shortForm);
  EXPECT_EQ(u.replyDelayMs, 25);
  EXPECT_EQ(u.status.syncSource, 1);
  // The first server is an empty object, so these values must be stored by position: an entry with
  // no fields still takes up its place in the list.
  EXPECT_EQ(u.status.servers[1].addressMode, 2);
  EXPECT_EQ(u.status.servers[1].status, 12);
  EXPECT_EQ(u.status.servers[1].lockState, 4);
  EXPECT_EQ(u.status.servers[1].address, Ip(10, 77, 0, 5));
  EXPECT_EQ(u.zones.pageCountByte, 19);
  EXPECT_EQ(u.zones.holdTimeByte, 21);
  EXPECT_EQ(u.zones.zonesPerPageByte, 15);
  EXPECT_EQ(u.zones.zones[0].location, 99);
  // The simulator keeps all eight bits of the flags, although the set sent by the program carries
  // only two, so a fleet file can describe a table that the program has to cut down.
  EXPECT_EQ(u.zones.zones[0].flags, 255);
  // The stated length wins over the text: the legend has two letters, yet 11 is kept and not
  // recomputed.
  EXPECT_EQ(u.zones.zones[0].legendLength, 11);
  EXPECT_EQ(u.zones.zones[0].legend[1], 'B');
}

// The two units share an address and differ only in MAC, so an identifier that was constant or
// taken from the address alone would fail here. Neither unit mentions the optional fields, so the
// remaining checks show the defaults.
TEST(FleetFile, DefaultsGiveEachUnitAnIdentifierOfItsOwn) {
  std::string error;
  const auto fleet = ParseFleet(R"({"units": [{"mac": "00:00:00:00:00:01", "address": "0.0.0.0"},
                                              {"mac": "00:00:00:00:00:02", "address": "0.0.0.0"}]})",
                                &error);
  ASSERT_TRUE(fleet) << error;
  EXPECT_NE((*fleet)[0].announce.unitId, (*fleet)[1].announce.unitId);
  EXPECT_EQ((*fleet)[0].announce.hostName, "");
  EXPECT_FALSE((*fleet)[0].announce.shortForm);
  // The full list of entries exists even though the file has no "zones" object.
  EXPECT_EQ((*fleet)[0].zones.zones.size(), 30u);
}

// Each fault must be reported with the path to its field, list positions included, so that someone
// editing a long fleet file can find it. The case with two units puts its fault in the second,
// where a message that always said units[0] would fail.
TEST(FleetFile, AFaultNamesTheFieldInsteadOfCrashing) {
  struct Case {
    const char* json;
    // A substring is enough, which lets the plain syntax rows leave out the JSON library's own
    // wording.
    const char* expected;  // part of the message
  };
  // Several rows sit just past a limit: 33 bytes for a host name, 13 for a legend, 256 for a byte,
  // 60001 ms for a delay, five servers. A negative number is refused as "expected a number" and
  // not as out of range, and "0x1000000000" needs more than 32 bits.
  const Case cases[] = {
      {"", "not valid JSON"},
      {"{\"units\": [", "not valid JSON"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", "
       "\"replyDelayMs\": 1e400}]}",
       "not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
      {"[]", "fleet: expected an object"},
      {"{}", "fleet: needs \"units\""},
      {"{\"units\": []}", "fleet: needs \"units\""},
      {"{\"units\": [{\"address\": \"10.77.1.1\"}]}", "units[0]: needs the field \"mac\""},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D\", \"address\": \"10.77.1.1\"}]}",
       "units[0].mac: expected a MAC address"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"10.77.1\"}]}",
       "units[0].address: expected an IPv4 address"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": 5}]}",
       "units[0].address: expected an IPv4 address"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", \"adress\": 1}]}",
       "units[0]: unknown field \"adress\""},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", "
       "\"hostName\": \"123456789012345678901234567890123\"}]}",
       "units[0].hostName: is 33 bytes long; at most 32 fit"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", "
       "\"hostName\": \"\\u20ac\"}]}",
       "units[0].hostName: holds a character that is not 8-bit"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", \"ipMode\": 256}]}",
       "units[0].ipMode: must lie from 0 to 255"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", \"ipMode\": -1}]}",
       "units[0].ipMode: expected a number"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", "
       "\"deviceType\": \"0x1000000000\"}]}",
       "units[0].deviceType: must lie from 0 to 4294967295"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", "
       "\"softwareVersion\": \"2.54\"}]}",
       "units[0].softwareVersion: expected a number"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", "
       "\"announceBytes\": 80}]}",
       "units[0].announceBytes: must be 84 or 76"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", "
       "\"unitId\": \"0102\"}]}",
       "units[0].unitId: expected 12 bytes"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", "
       "\"status\": {\"servers\": [{}, {}, {}, {}, {}]}}]}",
       "units[0].status.servers: expected a list of at most 4"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", "
       "\"status\": {\"servers\": [{\"address\": \"1.2.3\"}]}}]}",
       "units[0].status.servers[0].address: expected an IPv4 address"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\"}, "
       "{\"mac\": \"00:1A:2B:3C:4D:5F\", \"address\": \"0.0.0.0\", "
       "\"zones\": {\"entries\": [{\"legend\": \"ABCDEFGHIJKLM\"}]}}]}",
       "units[1].zones.entries[0].legend: is 13 bytes long; at most 12 fit"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", "
       "\"replyDelayMs\": 60001}]}",
       "units[0].replyDelayMs: must lie from 0 to 60000"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", "
       "\"ignores\": [\"status\", \"sets\"]}]}",
       "units[0].ignores[1]: expected one of announce, status"},
      {"{\"units\": [{\"mac\": \"00:1A:2B:3C:4D:5E\", \"address\": \"0.0.0.0\", "
       "\"ignores\": \"status\"}]}",
       "units[0].ignores: expected a list of actions"},
  };
  for (const Case& c : cases) {
    // A new string for each case, so a message left by the case before cannot satisfy this one.
    std::string error;
    EXPECT_FALSE(ParseFleet(c.json, &error)) << c.json;
    EXPECT_NE(error.find(c.expected), std::string::npos)
        << "fleet " << c.json << "\n  gave \"" << error << "\"\n  wanted \"" << c.expected << "\"";
  }
}

TEST(FleetFile, AMissingFileIsNamed) {
  std::string error;
  EXPECT_FALSE(LoadFleet("/nonexistent/fleet.json", &error));
  // Compared whole, unlike the parse faults: the message starts with the path exactly as it was
  // passed in.
  EXPECT_EQ(error, "/nonexistent/fleet.json: cannot be read");
}

// The start at .250 and the count of 600 make the run cross several ends of the last octet: five
// units up to .254, then 254 each in 10.77.2 and 10.77.3, and the remaining 87 up to 10.77.4.87.
TEST(GeneratedFleet, UnitsAreDistinctOnConsecutiveAddressesWithDelaysInTheSpread) {
  GeneratedFleet plan;
  plan.count = 600;
  plan.firstAddress = Ip(10, 77, 1, 250);
  plan.delayMs = 20;
  plan.spreadMs = 100;
  std::string error;
  const auto fleet = GenerateFleet(plan, &error);
  ASSERT_TRUE(fleet) << error;
  ASSERT_EQ(fleet->size(), 600u);
  std::set<std::uint32_t> addresses;
  std::set<UnitId> ids;
  std::set<std::string> names;
  // `shortest` starts far above the delays expected here and `longest` at zero, so the first unit
  // sets both.
  int shortest = 1 << 30, longest = 0;
  for (const SimUnit& u : *fleet) {
    addresses.insert(u.announce.address);
    ids.insert(u.announce.unitId);
    names.insert(u.announce.hostName);
    // The address holds its last octet in the top byte, so the shift yields 250 for 10.77.1.250.
    // The values 0 and 255 are ruled out because they are commonly the network and broadcast
    // addresses.
    const auto last = static_cast<std::uint8_t>(u.announce.address >> 24);
    EXPECT_NE(last, 0) << u.announce.hostName;
    EXPECT_NE(last, 255) << u.announce.hostName;
    shortest = std::min(shortest, u.replyDelayMs);
    longest = std::max(longest, u.replyDelayMs);
  }
  // Each set must be as large as the fleet; a single repeated address, identifier or name would
  // leave it at 599 or less.
  EXPECT_EQ(addresses.size(), 600u);
  EXPECT_EQ(ids.size(), 600u);
  EXPECT_EQ(names.size(), 600u);
  EXPECT_EQ((*fleet)[0].announce.address, Ip(10, 77, 1, 250));
  EXPECT_EQ((*fleet)[5].announce.address, Ip(10, 77, 2, 1));  // .255 and .0 skipped
  EXPECT_GE(shortest, 20);
  // The base delay of 20 ms plus the whole spread of 100 ms gives the upper bound of 120.
  EXPECT_LE(longest, 120);
  // Without this, a fleet whose units all waited the same 20 ms would pass both bounds.
  EXPECT_GT(longest, shortest) << "a spread of 100 ms spreads";
}

TEST(GeneratedFleet, AllAtOnceAndOutOfRoom) {
  GeneratedFleet plan;
  plan.count = 50;
  std::string error;
  const auto fleet = GenerateFleet(plan, &error);
  ASSERT_TRUE(fleet) << error;
  // The plan sets neither a delay nor a spread, so all units answer at once by default.
  for (const SimUnit& u : *fleet) EXPECT_EQ(u.replyDelayMs, 0);

  // The count is still 50, while .220 to .254 holds only 35. The generator must refuse the plan
  // instead of running on into 10.78 or returning a shorter fleet.
  plan.firstAddress = Ip(10, 77, 255, 220);  // 35 addresses left
  EXPECT_FALSE(GenerateFleet(plan, &error));
  EXPECT_NE(error.find("room for fewer than 50 units"), std::string::npos) << error;
}

}  // namespace
}  // namespace tesk::sim
