// SPDX-License-Identifier: MIT

#include "ui/detail_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screened_block.h"
#include "tools/unitwire/unit_blocks.h"
#include "units/clock_node.h"

namespace tesk {
namespace {

using test::ToBlock;
using unitwire::AnnounceBytes;
using unitwire::AnnounceFields;
using unitwire::Ip;
using unitwire::StatusBytes;
using unitwire::StatusFields;

// The text as lines, each without its line feed; a text that does not end
// with a line feed gets a last element "<no line end>".
std::vector<std::string> Lines(const wxString& text) {
  std::vector<std::string> lines;
  std::string rest = text.utf8_string();
  std::size_t start = 0;
  for (std::size_t end; (end = rest.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(rest.substr(start, end - start));
  }
  if (start != rest.size()) lines.push_back("<no line end>");
  return lines;
}

CClockNode Unit(const AnnounceFields& fields) { return CClockNode(ToBlock(AnnounceBytes(fields))); }

struct ModelCase {
  std::uint32_t deviceType;
  const char* modelLine;  // line 2
  const char* wordLine;   // line 3
};

TEST(UnitInfoText, ModelLineAndWordLineFollowTheDeviceType) {
  const ModelCase cases[] = {
      {0x00010005, "Model Type: \tLarch TimeZone Display ", "\t\t0x00010005"},
      {0x00020000, "Model Type: \tAlder Master Clock ", "\t\t0x00020000"},
      {0x00020200, "Model Type: \tBirch Master Clock ", "\t\t0x00020200"},
      {0x00020400, "Model Type: \tCedar Master Clock Ethernet 1", "\t\t0x00020400"},
      {0x00020408, "Model Type: \tCedar Master Clock Ethernet 2 ", "\t\t0x00020408"},
      {0x00020001, "Model Type: \tMaster Clock ", "\t\t0x00020001"},
      {0x00030000, "Model Type: \tHazel Dynamo Display ", "\t\t0x00030000"},
      {0x00000000, "Model Type: \tJuniper Digital Clock ", "\t\t0x00000000"},
      {0x00040000, "Model Type: \tJuniper Digital Clock ", "\t\t0x00040000"},
      // Bits 24-31 take no part in the label but are shown.
      {0xFF020200, "Model Type: \tBirch Master Clock ", "\t\t0xFF020200"},
      {0x0001ABCD, "Model Type: \tLarch TimeZone Display ", "\t\t0x0001ABCD"},
  };
  for (const auto& c : cases) {
    AnnounceFields fields;
    fields.deviceType = c.deviceType;
    const auto lines = Lines(UnitInfoText(Unit(fields)));
    ASSERT_GE(lines.size(), 3u) << std::hex << c.deviceType;
    EXPECT_EQ(lines[0], "Device Info") << std::hex << c.deviceType;
    EXPECT_EQ(lines[1], c.modelLine) << std::hex << c.deviceType;
    EXPECT_EQ(lines[2], c.wordLine) << std::hex << c.deviceType;
  }
}

TEST(UnitInfoText, ShortAnnounceShowsZeroVersionsAndNoReportedMode) {
  AnnounceFields fields;
  fields.shortForm = true;
  fields.hostName = "old-unit";
  const std::vector<std::string> expected = {
      "Device Info",
      "Model Type: \tAlder Master Clock ",
      "\t\t0x00020000",
      "Software Ver:   \t0.0",
      "Time Zone Ver:   \t0.0",
      "Bootloader Ver:  \t0.0",
      "",
      "Network Info",
      "Network Mode:\tNot reported",
      "Host Name:     \told-unit",
      "MAC Address:     \t00:1A:2B:3C:4D:5E",
      "IP Address:      \t192.168.1.20",
      "Subnet Address:  \t255.255.255.0",
      "Gateway Address: \t192.168.1.1",
      "",
  };
  EXPECT_EQ(Lines(UnitInfoText(Unit(fields))), expected);
}

struct SectionCase {
  const char* name;
  std::uint8_t syncSource;
  std::uint32_t deviceType;
  bool listsServers;
};

TEST(SyncInfoText, NtpServersOnlyForNtpSourceAndNotForTheOneExcludedWord) {
  const SectionCase cases[] = {
      {"NTP master clock", 1, 0x00020000, true},
      {"NTP, excluded word", 1, 0x00000408, false},
      {"NTP, same variant on a master clock", 1, 0x00020408, true},
      {"NTP, same variant with a top byte", 1, 0x01000408, true},
      {"NTP, neighbouring word", 1, 0x00000409, true},
      {"no external sync", 0, 0x00020000, false},
      {"GPS", 2, 0x00020000, false},
      {"DCF", 6, 0x00020000, false},
      {"unnamed source", 200, 0x00020000, false},
  };
  for (const auto& c : cases) {
    AnnounceFields fields;
    fields.deviceType = c.deviceType;
    CClockNode unit = Unit(fields);
    StatusFields status;
    status.syncSource = c.syncSource;
    status.locked = 0;
    unit.UpdateStatus(ToBlock(StatusBytes(status)));

    EXPECT_EQ(ShowsNtpServers(c.syncSource, c.deviceType), c.listsServers) << c.name;
    const auto lines = Lines(SyncInfoText(unit));
    ASSERT_EQ(lines.size(), c.listsServers ? 8u : 3u) << c.name;
    EXPECT_EQ(lines[0], "Synchronisation") << c.name;
    EXPECT_EQ(lines[1], "Sync Mode: \t" + unit.SyncSourceText().utf8_string()) << c.name;
    EXPECT_EQ(lines[2], "Locked Status: \tNo") << c.name;
    if (c.listsServers) {
      EXPECT_EQ(lines[3], "NTP Servers: ") << c.name;
    }
  }
}

TEST(SyncInfoText, ServerLinesShowStatusAndLockOnlyWhenEnabled) {
  StatusFields status;
  status.servers[0] = {0, 1, 0x0C, 4, Ip(192, 168, 1, 5)};
  // Disabled: whatever its status and lock bytes hold stays hidden.
  status.servers[1] = {1, 0, 0xFF, 2, Ip(10, 0, 0, 1)};
  // Any non-zero flag counts as enabled; unnamed codes get their fallbacks.
  status.servers[2] = {7, 0x80, 0xAB, 9, Ip(10, 0, 0, 2)};
  status.servers[3] = {2, 1, 0, 6, Ip(255, 255, 255, 255)};
  CClockNode unit = Unit(AnnounceFields{});
  unit.UpdateStatus(ToBlock(StatusBytes(status)));

  const std::vector<std::string> expected = {
      "Synchronisation",
      "Sync Mode: \tNTP",
      "Locked Status: \tLocked",
      "NTP Servers: ",
      "NTP 1:   On    STATIC  192.168.1.5\tC  locked",
      "NTP 2:   Off   DHCP    10.0.0.1\t",
      "NTP 3:   On    UNDEF   10.0.0.2\tAB  undef",
      "NTP 4:   On    MCAST   255.255.255.255\t0  error",
  };
  EXPECT_EQ(Lines(SyncInfoText(unit)), expected);
}

TEST(SyncInfoText, GpsAfterNtpHidesTheServersTheRecordStillHolds) {
  CClockNode unit = Unit(AnnounceFields{});
  StatusFields ntp;
  ntp.servers[0] = {0, 1, 0x0C, 4, Ip(192, 168, 1, 5)};
  unit.UpdateStatus(ToBlock(StatusBytes(ntp)));
  StatusFields gps;
  gps.syncSource = 2;
  unit.UpdateStatus(ToBlock(StatusBytes(gps)));

  const std::vector<std::string> expected = {
      "Synchronisation",
      "Sync Mode: \tGPS",
      "Locked Status: \tLocked",
  };
  EXPECT_EQ(Lines(SyncInfoText(unit)), expected);
}

}  // namespace
}  // namespace tesk
