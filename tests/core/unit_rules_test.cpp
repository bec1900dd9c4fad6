// SPDX-License-Identifier: MIT

// The unit rules on decoded values alone, as teskctl calls them: no record,
// no fleet.
#include "units/unit_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/set_zones.h"

namespace tesk {
namespace {

// Refusal texts are checked here by how they begin, so each constant must match the product text
// byte for byte up to its own end, spelling included. A change of wording in the rules has to be
// made here too, while text after the DHCP sentence can vary freely.
const char kNoStatus[] = "Currently selected Clock software does not support this operation";
const char kDhcpPrefix[] = "Currently selected unit is set for full DHCP mode.";
const char kNotDisplay[] =
    "This device is not a World Time Zone dsiplay or requires a software update";

// Constructing a std::string from a null pointer is undefined, so a null refusal, meaning the unit
// can take the action, becomes the empty string.
std::string Text(const char* refusal) { return refusal ? refusal : ""; }

TEST(UnitRules, FitnessComesFromTheAnnounceAndWhetherAStatusReplyIsHeld) {
  struct Case {
    const char* name;
    UnitAction action;
    std::uint32_t deviceType;
    std::uint8_t ipMode;
    bool answered;
    std::string refusal;  // the start of it; empty when the unit can take it
  };
  // The rows also fix the order of the NTP checks: full DHCP without a reply gives the status
  // text, not the DHCP one. Zones need no reply but the whole upper half of the device type must
  // be 1: 0x00010003 passes, 0x01010003 has 0x0101 there and is refused.
  const Case cases[] = {
      {"NTP, static, answered", UnitAction::kUpdateNtp, 0x00020001, 0, true, ""},
      {"NTP, DHCP, answered", UnitAction::kUpdateNtp, 0x00020001, 1, true, ""},
      {"NTP, never answered", UnitAction::kUpdateNtp, 0x00020001, 0, false, kNoStatus},
      {"NTP, full DHCP but never answered", UnitAction::kUpdateNtp, 0x00020001, 2, false,
       kNoStatus},
      {"NTP, full DHCP", UnitAction::kUpdateNtp, 0x00020001, 2, true, kDhcpPrefix},
      {"NTP, full DHCP's other code", UnitAction::kUpdateNtp, 0x00020001, 3, true, kDhcpPrefix},
      {"NTP, IPv6 DHCP", UnitAction::kUpdateNtp, 0x00020001, 5, true, kDhcpPrefix},
      {"zones, display", UnitAction::kUpdateZones, 0x00010003, 0, false, ""},
      {"zones, master clock", UnitAction::kUpdateZones, 0x00020003, 0, true, kNotDisplay},
      {"zones, class 1 with high bits", UnitAction::kUpdateZones, 0x01010003, 0, true, kNotDisplay},
      {"network, anything", UnitAction::kUpdateNetwork, 0, 2, false, ""},
      {"reboot, anything", UnitAction::kReboot, 0, 2, false, ""},
      {"firmware, anything", UnitAction::kFirmwareMode, 0, 2, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnnounceInfo announce;
    announce.deviceType = c.deviceType;
    announce.ipMode = c.ipMode;
    // A default StatusInfo is enough because only its presence differs between the rows.
    const std::optional<StatusInfo> status =
        c.answered ? std::optional<StatusInfo>(StatusInfo{}) : std::nullopt;
    const std::string refusal = Text(UnfitFor(c.action, announce, status));
    // An empty prefix matches every string, so the accepting rows need an exact comparison or any
    // refusal would pass.
    if (c.refusal.empty()) {
      EXPECT_EQ(refusal, "");
    } else {
      EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << refusal;
    }
  }
}

// Mode 5 is not full DHCP here, though the NTP rows above refuse it with the same text, so the NTP
// rule has to cover more than this function does.
TEST(UnitRules, FullDhcpIsEitherOfItsTwoCodes) {
  struct Case {
    std::int32_t mode;
    bool full;
  };
  for (const Case& c : {Case{-1, false}, Case{0, false}, Case{1, false}, Case{2, true},
                        Case{3, true}, Case{4, false}, Case{5, false}}) {
    EXPECT_EQ(IsFullDhcpMode(c.mode), c.full) << "mode " << c.mode;
  }
}

TEST(UnitRules, ZoneCommandsTakeTheFormTheSoftwareSpeaksAndGoToTheAnnouncedAddress) {
  ZoneTable table;
  table.pageCount = 2;
  // Zone 20 lies beyond the 16 zones of the short form, and 0xC4 below has its high bit set, so
  // the two forms differ in content as well as in type and size.
  table.location[20] = 77;
  table.legend[0] = {0xC4, 'B'};
  table.legendLength[0] = 2;
  struct Case {
    const char* name;
    std::uint16_t software;
    bool longForm;
  };
  // Neighbouring versions pin the switch exactly: 0x0253 still gets the short form and 0x0254 is
  // the first to get the long one.
  for (const Case& c : {Case{"2.53", 0x0253, false}, Case{"2.54", 0x0254, true}}) {
    SCOPED_TRACE(c.name);
    AnnounceInfo announce;
    announce.softwareVersion = c.software;
    announce.unitId = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
    announce.address = 0x0A00A8C0;
    const UnitCommand request = ZoneRequestFor(announce);
    EXPECT_EQ(request.type, c.longForm ? MSG_GET_ZONES_LONG : MSG_GET_ZONES);
    EXPECT_EQ(request.address, announce.address);
    const UnitCommand set = SetZonesFor(announce, table);
    EXPECT_EQ(set.type, c.longForm ? MSG_SET_ZONES_LONG : MSG_SET_ZONES);
    EXPECT_EQ(set.address, announce.address);
    EXPECT_EQ(set.bytes, BuildSetZones(announce.unitId, table, c.longForm));
    EXPECT_EQ(set.bytes.size(), c.longForm ? kZoneTableLongSize : kZoneTableSize);
  }
}

TEST(UnitRules, DialogsStartFromTheAnnouncedSettingsAndTheServersOfTheReply) {
  AnnounceInfo announce;
  announce.ipMode = 1;
  announce.address = 0x0401000A;
  announce.hostName = {'h', 'a', 'l', 'l'};
  const NetworkSettings network = CurrentNetwork(announce);
  EXPECT_EQ(network.hostName, "hall");
  EXPECT_EQ(network.ipMode, 1);
  EXPECT_EQ(network.address, 0x0401000Au);

  // Without a status reply the dialog still gets a full set of servers, all zero.
  for (const NtpServerSetting& s : CurrentNtpServers(std::nullopt)) {
    EXPECT_EQ(s.enabled, 0);
    EXPECT_EQ(s.address, 0u);
  }
  StatusInfo status;
  // An enabled value of 7 must come back as 7, so the byte is passed on whole and not reduced to 0
  // or 1.
  status.servers[3].enabled = 7;
  status.servers[3].address = 0x0909090A;
  const NtpServerSettings servers = CurrentNtpServers(status);
  EXPECT_EQ(servers[3].enabled, 7);
  EXPECT_EQ(servers[3].address, 0x0909090Au);
}

}  // namespace
}  // namespace tesk
