// SPDX-License-Identifier: MIT

// The commands teskctl builds from a unit and the operator's choices: what
// is not given keeps what the unit announced, as the dialogs pre-fill it,
// and the window's refusals hold.
#include "ctl/outgoing.h"

#include <gtest/gtest.h>

#include "ctl/dry_run.h"
#include "tests/ctl/ctl_units.h"
#include "tools/unitwire/unit_commands.h"

namespace tesk::ctl {
namespace {

using test::Found;
using test::Named;
using unitwire::Ip;

// A unit with a full set of IPv4 values whatever its mode. Only ipMode varies, so a test can tell
// values dropped because of the mode from values that were never announced.
unitwire::AnnounceFields Static(std::uint8_t mode) {
  auto f = Named("clock-7", 7);
  f.address = Ip(192, 168, 1, 20);
  f.subnet = Ip(255, 255, 255, 0);
  f.gateway = Ip(192, 168, 1, 1);
  f.ipMode = mode;
  return f;
}

// Takes a choice the whole way to the command's bytes and decodes them again, so the tests judge
// what would be sent and not a structure in between.
unitwire::SetNetworkFields Sent(const FoundUnit& unit, const NetworkChoice& choice) {
  std::string error;
  const UnitCommand c = SetNetworkCommand(unit, ChosenNetwork(unit, choice, &error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(c.type, MSG_SET_NETWORK);
  EXPECT_EQ(c.address, unit.announce.address);
  const auto f = unitwire::DecodeSetNetwork(c.bytes.data(), c.bytes.size());
  EXPECT_TRUE(f.has_value());
  // GoogleTest's ASSERT macros need a function returning void, so a failed decode is only recorded
  // above; the default fields keep the empty optional from being read.
  return f ? *f : unitwire::SetNetworkFields{};
}

TEST(NetworkChoice, WhatIsNotGivenKeepsTheAnnouncedValues) {
  struct Case {
    const char* what;
    std::uint8_t announcedMode;
    NetworkChoice choice;
    // The mode expected in the command. It is -1 when no mode was chosen and the unit announced
    // one other than 0 or 1, as the rows for modes 3 and 5 show.
    std::int32_t mode;
    std::uint32_t address;
    std::string hostName;
  };
  NetworkChoice rename;
  rename.hostName = "CLOCK1";
  NetworkChoice dhcp;
  dhcp.ipMode = 1;
  // Names only the mode and the address, so the subnet mask has to come from the announce.
  NetworkChoice moveOnly;
  moveOnly.ipMode = 0;
  moveOnly.address = Ip(192, 168, 1, 30);
  const Case cases[] = {
      {"rename a static unit", 0, rename, 0, Ip(192, 168, 1, 20), "CLOCK1"},
      {"rename a DHCP unit: no addresses go out", 1, rename, 1, 0, "CLOCK1"},
      {"rename a unit in mode 3: the dialog shows no mode", 3, rename, -1, 0, "CLOCK1"},
      {"rename an IPv6 unit", 5, rename, -1, 0, "CLOCK1"},
      {"to DHCP, name kept", 0, dhcp, 1, 0, "clock-7"},
      {"static, only the address given", 1, moveOnly, 0, Ip(192, 168, 1, 30), "clock-7"},
  };
  for (const Case& c : cases) {
    const unitwire::SetNetworkFields f = Sent(Found(Static(c.announcedMode)), c.choice);
    EXPECT_EQ(f.ipMode, c.mode) << c.what;
    EXPECT_EQ(f.address, c.address) << c.what;
    // The announced mask goes out only with mode 0; in the other modes it is zero, like the
    // address.
    EXPECT_EQ(f.subnet, c.mode == 0 ? Ip(255, 255, 255, 0) : 0u) << c.what;
    EXPECT_EQ(f.hostName, c.hostName) << c.what;
  }
}

// Choosing DHCP without a name would send the announced one back, and its byte 0xFC is outside
// ASCII. The same choice with an ASCII name passes, so it is the name that is refused and not the
// mode.
TEST(NetworkChoice, AnEightBitNameCannotBeKeptUnasked) {
  auto f = Static(0);
  f.hostName = "Z\xFCrich-Uhr";
  const FoundUnit unit = Found(f);
  NetworkChoice dhcp;
  dhcp.ipMode = 1;
  std::string error;
  ChosenNetwork(unit, dhcp, &error);
  EXPECT_NE(error.find("is not ASCII"), std::string::npos) << error;

  NetworkChoice renamed = dhcp;
  renamed.hostName = "Zurich-Uhr";
  // Emptied so that the last check sees only what the second call writes.
  error.clear();
  ChosenNetwork(unit, renamed, &error);
  EXPECT_EQ(error, "");
}

// The third server has an address but zeros in its other values, and the fourth is left at its
// defaults, so the choices below meet both a server known only by address and one not filled in.
unitwire::StatusFields TwoServers() {
  unitwire::StatusFields s;
  s.servers[0] = {0, 1, 0x0C, 4, Ip(10, 1, 0, 1)};
  s.servers[1] = {0, 7, 0, 2, Ip(10, 1, 0, 2)};
  s.servers[2] = {0, 0, 0, 0, Ip(10, 0, 0, 9)};
  return s;
}

TEST(NtpChoice, ServersNotGivenKeepWhatTheUnitReports) {
  const FoundUnit unit = Found(Static(0), TwoServers());
  NtpChoice choice;
  choice[0] = ServerChoice{true, 0};                      // off: its address stays
  choice[2] = ServerChoice{true, Ip(10, 2, 0, 3), true};  // off, at the address given
  choice[3] = ServerChoice{false, Ip(10, 77, 0, 1)};      // on, at a new address
  std::string refusal;
  const auto servers = ChosenNtp(unit, choice, &refusal);
  ASSERT_TRUE(servers) << refusal;
  const UnitCommand c = SetNtpCommand(unit, *servers);
  const auto f = unitwire::DecodeSetNtp(c.bytes.data(), c.bytes.size());
  ASSERT_TRUE(f);
  const std::uint8_t enabled[] = {0, 1, 0, 1};
  const std::uint32_t address[] = {Ip(10, 1, 0, 1), Ip(10, 1, 0, 2), Ip(10, 2, 0, 3),
                                   Ip(10, 77, 0, 1)};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ((*f)[k].enabled, enabled[k]) << "server " << k + 1;
    EXPECT_EQ((*f)[k].address, address[k]) << "server " << k + 1;
  }
}

TEST(NtpChoice, TheWindowsRefusalsHold) {
  struct Case {
    const char* what;
    std::uint8_t mode;
    bool status;
    const char* refusal;  // empty: accepted
  };
  // The missing status reply is tried with mode 2 as well: that refusal comes before the one for
  // full DHCP. Mode 1 is accepted, so not every DHCP mode is refused.
  const Case cases[] = {
      {"no status reply", 0, false, "does not support this operation"},
      {"no status reply, full DHCP", 2, false, "does not support this operation"},
      {"full DHCP", 2, true, "set for full DHCP mode"},
      {"full DHCP, 3", 3, true, "set for full DHCP mode"},
      {"IPv6 DHCP", 5, true, "set for full DHCP mode"},
      {"DHCP", 1, true, ""},
  };
  NtpChoice choice;
  // The same harmless choice in every row, server 2 off, leaves the unit's mode and its status
  // reply as the only things that decide.
  choice[1] = ServerChoice{true, 0};
  for (const Case& c : cases) {
    const FoundUnit unit = c.status ? Found(Static(c.mode), TwoServers()) : Found(Static(c.mode));
    std::string refusal;
    const bool accepted = ChosenNtp(unit, choice, &refusal).has_value();
    EXPECT_EQ(accepted, std::string(c.refusal).empty()) << c.what;
    // Searching for an empty text succeeds at position 0, so a row that expects acceptance is
    // judged by the check before this one.
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
  }
}

TEST(DryRun, PrintsWhatTheSendRoutineWouldPutOnTheWire) {
  auto nowhere = Static(0);
  nowhere.address = 0;
  const FoundUnit unit = Found(nowhere);
  // CaptureSends returns the datagrams that Send produces inside the callback, so the dry run's
  // text is tested on the output of the real send routine.
  const auto sent = CaptureSends([&] { Send(RebootCommand(unit)); });
  ASSERT_EQ(sent.size(), 1u);
  // A unit without an address of its own is reached by broadcast, still
  // with its own identifier.
  EXPECT_EQ(DescribeDatagram(sent[0]),
            "to 255.255.255.255 port 11110, 16 bytes, broadcast: "
            "77000000"                    // type 119, two zero bytes
            "071213142122232431323334");  // the unit identifier

  auto here = Static(0);
  const FoundUnit unicast = Found(here);
  const auto direct = CaptureSends([&] { Send(FirmwareModeCommand(unicast)); });
  ASSERT_EQ(direct.size(), 1u);
  // The first 40 characters end just after the first byte in hex, 66. They also show that ",
  // broadcast" is absent for a unit with its own address.
  EXPECT_EQ(DescribeDatagram(direct[0]).substr(0, 40), "to 192.168.1.20 port 11110, 16 bytes: 66");
}

}  // namespace
}  // namespace tesk::ctl
