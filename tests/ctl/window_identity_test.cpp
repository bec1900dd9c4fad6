// SPDX-License-Identifier: MIT

// For the same unit and the same choices, teskctl and the window put the
// same datagram on the wire: the window is operated in the real frame and
// its dialogs, teskctl is given the matching command line, and both sends
// are compared to the byte, with destination, port and broadcast permission.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "ctl/command_line.h"
#include "ctl/dry_run.h"
#include "ctl/outgoing.h"
#include "ctl/queries.h"
#include "ctl/zones_document.h"
#include "dialogs/ip_dialog.h"
#include "dialogs/ntp_dialog.h"
#include "protocol/zone_table.h"
#include "tests/ctl/ctl_units.h"
#include "tests/gui/zone_fixture.h"

namespace tesk::test {
namespace {

// What teskctl's command line makes of these arguments (after "teskctl").
ctl::Invocation Parsed(std::vector<std::string> args) {
  args.insert(args.begin(), "teskctl");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const ctl::ParsedCommandLine p =
      ctl::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_TRUE(p.invocation) << p.err;
  return p.invocation ? *p.invocation : ctl::Invocation{};
}

// What teskctl sends for a command it built, through its own send path.
std::vector<ctl::Captured> CtlSends(const UnitCommand& command) {
  return ctl::CaptureSends([&] { EXPECT_TRUE(ctl::Send(command)); });
}

// A command is one datagram; the discovery is one for each way out the
// window finds, so `count` is what the window sent.
void ExpectSame(const std::vector<SentDatagram>& window, const std::vector<ctl::Captured>& ctl,
                const std::string& what, std::size_t count = 1) {
  ASSERT_GE(count, 1u) << what;
  ASSERT_EQ(window.size(), count) << what << ": the window's sends";
  ASSERT_EQ(ctl.size(), count) << what << ": teskctl's sends";
  for (std::size_t k = 0; k < count; ++k) {
    EXPECT_EQ(ctl[k].address, window[k].address) << what;
    EXPECT_EQ(ctl[k].port, window[k].port) << what;
    EXPECT_EQ(ctl[k].broadcast, window[k].broadcast) << what;
    EXPECT_EQ(FirstDifference(ctl[k].bytes, window[k].bytes), "") << what;
  }
}

wxTextCtrl* Text(wxDialog* d, int id) { return wxDynamicCast(d->FindWindow(id), wxTextCtrl); }

class WindowIdentityTest : public ZoneTest {
 protected:
  // Lists one unit, selected, with its status reply when given; forgets
  // what was sent so far.
  void List(const AnnounceFields& unit, const StatusFields* status = nullptr) {
    Command(ID_SCAN);
    Announce(unit);
    ASSERT_EQ(SelectedRow(), 0);
    if (status) Status(*status);
    m_sends.Clear();
  }
};

TEST_F(WindowIdentityTest, SetNetwork) {
  struct Case {
    const char* what;
    std::uint8_t announcedMode;
    std::uint32_t address;
    std::function<void(CIPDialog*)> operate;  // the operator in the window
    std::vector<std::string> args;            // the same choices for teskctl
  };
  const auto mode = [](CIPDialog* d, int index) {
    Choose(wxDynamicCast(d->FindWindow(ID_IP_MODE), wxComboBox), index);
  };
  const Case cases[] = {
      {"rename a static unit",
       0,
       Ip(10, 0, 0, 3),
       [](CIPDialog* d) { TypeInto(Text(d, ID_IP_HOST_NAME), "CLOCK1"); },
       {"--hostname", "CLOCK1"}},
      {"static to DHCP", 0, Ip(10, 0, 0, 3), [&](CIPDialog* d) { mode(d, 1); }, {"--dhcp"}},
      {"DHCP to full DHCP", 1, Ip(10, 0, 0, 3), [&](CIPDialog* d) { mode(d, 2); }, {"--full-dhcp"}},
      {"DHCP to static addresses, renamed",
       1,
       Ip(10, 0, 0, 3),
       [&](CIPDialog* d) {
         mode(d, 0);
         TypeInto(Text(d, ID_IP_HOST_NAME), "hall-7");
         TypeInto(Text(d, ID_IP_ADDRESS), "192.168.1.30");
         TypeInto(Text(d, ID_IP_SUBNET), "255.255.255.0");
         TypeInto(Text(d, ID_IP_GATEWAY), "192.168.1.1");
       },
       {"--hostname", "hall-7", "--static", "--ip", "192.168.1.30", "--mask", "255.255.255.0",
        "--gateway", "192.168.1.1"}},
      {"a unit without an address, to DHCP", 0, 0, [&](CIPDialog* d) { mode(d, 1); }, {"--dhcp"}},
      {"rename a unit announcing a mode the dialog does not offer",
       3,
       Ip(10, 0, 0, 3),
       [](CIPDialog* d) { TypeInto(Text(d, ID_IP_HOST_NAME), "CLOCK3"); },
       {"--hostname", "CLOCK3"}},
      {"a unit in an unoffered mode, to static",
       5,
       Ip(10, 0, 0, 3),
       [&](CIPDialog* d) {
         mode(d, 0);
         TypeInto(Text(d, ID_IP_ADDRESS), "10.0.0.33");
       },
       {"--static", "--ip", "10.0.0.33"}},
  };
  for (const Case& c : cases) {
    AnnounceFields unit = UnitNamed("clock-3", 3);
    unit.ipMode = c.announcedMode;
    unit.address = c.address;
    unit.subnet = Ip(255, 255, 0, 0);
    unit.gateway = Ip(10, 0, 0, 1);
    List(unit);
    wxTEST_DIALOG(Command(ID_UPDATE_NETWORK), ExpectDialog<CIPDialog>([&](CIPDialog* d) {
                    return OperateDialog(d, [&] { c.operate(d); });
                  }));
    const auto window = m_sends.Take();

    std::vector<std::string> args{"set-network", "clock-3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ctl::FoundUnit found = Found(unit);
    std::string error;
    const auto settings = ctl::ChosenNetwork(found, Parsed(args).network, &error);
    EXPECT_EQ(error, "") << c.what;
    ExpectSame(window, CtlSends(ctl::SetNetworkCommand(found, settings)), c.what);
  }
}

TEST_F(WindowIdentityTest, SetNtp) {
  StatusFields status;
  status.servers[0] = {0, 1, 0x0C, 4, Ip(10, 1, 0, 1)};
  status.servers[1] = {0, 1, 0x03, 2, Ip(10, 1, 0, 2)};
  status.servers[2] = {0, 0, 0, 0, Ip(10, 1, 0, 3)};
  const auto field = [](CNTPSDialog* d, int k) { return d->FindWindow(14001 + 2 * k); };
  const auto box = [](CNTPSDialog* d, int k) { return d->FindWindow(14002 + 2 * k); };
  struct Case {
    const char* what;
    std::uint32_t address;
    std::function<void(CNTPSDialog*)> operate;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"server 1 moved",
       Ip(10, 0, 0, 4),
       [&](CNTPSDialog* d) { TypeInto(field(d, 0), "10.9.9.9"); },
       {"--server", "1=10.9.9.9"}},
      {"server 2 off, server 3 on",
       Ip(10, 0, 0, 4),
       [&](CNTPSDialog* d) {
         Click(box(d, 1));
         Click(box(d, 2));
         TypeInto(field(d, 2), "10.9.9.3");
       },
       {"--server", "2=off", "--server", "3=10.9.9.3"}},
      {"server 4 on, a unit without an address",
       0,
       [&](CNTPSDialog* d) {
         Click(box(d, 3));
         TypeInto(field(d, 3), "10.9.9.4");
       },
       {"--server", "4=10.9.9.4"}},
  };
  for (const Case& c : cases) {
    AnnounceFields unit = UnitNamed("clock-4", 4);
    unit.ipMode = 1;
    unit.address = c.address;
    List(unit, &status);
    wxTEST_DIALOG(Command(ID_UPDATE_NTP), ExpectDialog<CNTPSDialog>([&](CNTPSDialog* d) {
                    return OperateDialog(d, [&] { c.operate(d); });
                  }));
    const auto window = m_sends.Take();

    std::vector<std::string> args{"set-ntp", "clock-4"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ctl::FoundUnit found = Found(unit, status);
    std::string refusal;
    const auto servers = ctl::ChosenNtp(found, Parsed(args).ntp, &refusal);
    ASSERT_TRUE(servers) << c.what << ": " << refusal;
    ExpectSame(window, CtlSends(ctl::SetNtpCommand(found, *servers)), c.what);
  }
}

// The table as read, sent back by OK in the window's dialog and by `zones
// set` with the document `zones get` printed for it; then the same edits
// made in the dialog and in the document.
TEST_F(WindowIdentityTest, SetZonesInBothForms) {
  for (const std::uint16_t version : {std::uint16_t{0x0253}, std::uint16_t{0x0254}}) {
    Bytes asRead;
    for (const bool edited : {false, true}) {
      const bool longForm = version >= 0x0254;
      const std::string what =
          std::string(longForm ? "long form" : "short form") + (edited ? ", edited" : ", as read");
      const AnnounceFields unit = ListDisplay(version);
      Command(ID_UPDATE_ZONES);
      m_sends.Clear();
      // Four zones a page: the first page's top row shows zone 3.
      ZoneTableFields reply = NumberedZones(longForm, 3, 2);
      reply.zones[1].flags = 0x01;
      reply.zones[4].legend = Legend("Z\xFCrich");
      reply.zones[4].legendLength = 6;
      const Bytes replyBytes = ZoneTableBytes(reply);
      wxTEST_DIALOG(DeliverTable(replyBytes), ExpectDialog<CTZDialog>([&](CTZDialog* d) {
                      return OperateDialog(d, [&] {
                        if (!edited) return;
                        Choose(TzDialogProbe::ZoneChoice(*d, 0, 0), 26);
                        TypeInto(TzDialogProbe::Legend(*d, 0, 0), "TOKYO");
                        Click(TzDialogProbe::Calendar(*d, 0, 1));
                      });
                    }));
      const auto window = m_sends.Take();
      ASSERT_EQ(window.size(), 1u) << what;
      // The edits reach the set, so that the comparison below is of them.
      if (edited) {
        EXPECT_NE(window[0].bytes, asRead) << what;
      } else {
        asRead = window[0].bytes;
      }

      const ctl::FoundUnit found = Found(unit);
      ZoneTable read;
      ASSERT_TRUE(read.Load(replyBytes.data(), replyBytes.size(), longForm));
      ctl::Json document = ctl::ZonesDocument(found, read);
      if (edited) {
        document["zones"][3]["location"] = 26;
        document["zones"][3]["locationName"] = nullptr;
        document["zones"][3]["legend"] = "TOKYO";
        document["zones"][2]["calendar"] = !document["zones"][2]["calendar"].get<bool>();
        document["zones"][2].erase("flags");  // the check box alone, as the dialog's click
      }
      ZoneTable table = read;
      std::string error;
      ASSERT_TRUE(ctl::ApplyZonesDocument(document.dump(2), "zones.json", found, table, &error))
          << error;
      ExpectSame(window, CtlSends(ctl::SetZonesCommand(found, table)), what);
    }
  }
}

TEST_F(WindowIdentityTest, RebootAndFirmwareMode) {
  struct Case {
    const char* command;
    int id;
    std::uint16_t type;
    std::uint32_t address;
  };
  const Case cases[] = {
      {"reboot", ID_REBOOT, MSG_REBOOT, Ip(10, 0, 0, 5)},
      {"firmware-mode", ID_FW_UPDATE, MSG_FIRMWARE_MODE, Ip(10, 0, 0, 5)},
      {"reboot", ID_REBOOT, MSG_REBOOT, 0},
      {"firmware-mode", ID_FW_UPDATE, MSG_FIRMWARE_MODE, kAddressBroadcast},
  };
  for (const Case& c : cases) {
    AnnounceFields unit = UnitNamed("clock-5", 5);
    unit.address = c.address;
    List(unit);
    Command(c.id);
    const auto window = m_sends.Take();
    const ctl::Invocation inv = Parsed({c.command, "clock-5"});
    EXPECT_EQ(inv.command,
              c.type == MSG_REBOOT ? ctl::Command::kReboot : ctl::Command::kFirmwareMode);
    ExpectSame(window,
               CtlSends(c.type == MSG_REBOOT ? ctl::RebootCommand(Found(unit))
                                             : ctl::FirmwareModeCommand(Found(unit))),
               std::string(c.command) + " to " + std::to_string(c.address));
  }
}

// The questions scan, show, set-ntp and the zone commands ask: the window
// asks them on Scan, on selecting a unit and on Update Time Zones.
TEST_F(WindowIdentityTest, TheQuestions) {
  m_sends.Clear();
  Command(ID_SCAN);
  const auto discovery = m_sends.Take();
  ASSERT_FALSE(discovery.empty()) << "Scan sent nothing";
  ctl::ScanPlan plan;
  plan.targets = Parsed({"scan"}).targets;
  ExpectSame(discovery, ctl::CaptureSends([&] { ctl::SendScanDiscovery(plan); }), "scan",
             discovery.size());

  // --to sends the window's discovery to each address given, in that order.
  plan.targets = Parsed({"scan", "--to", "10.78.1.255", "--to", "10.78.1.10"}).targets;
  const auto directed = ctl::CaptureSends([&] { ctl::SendScanDiscovery(plan); });
  ASSERT_EQ(directed.size(), 2u);
  EXPECT_EQ(directed[0].address, Ip(10, 78, 1, 255));
  EXPECT_EQ(directed[1].address, Ip(10, 78, 1, 10));
  for (const ctl::Captured& d : directed) {
    EXPECT_EQ(d.port, discovery[0].port);
    EXPECT_EQ(FirstDifference(d.bytes, discovery[0].bytes), "") << "--to";
  }

  // Selecting a unit asks for its status; one without an address of its own
  // is asked by broadcast.
  for (const std::uint32_t address : {Ip(10, 0, 0, 6), 0u, kAddressBroadcast}) {
    Command(ID_SCAN);
    AnnounceFields unit = UnitNamed("clock-6", 6);
    unit.address = address;
    m_sends.Clear();
    Announce(unit);
    ASSERT_EQ(SelectedRow(), 0);
    ExpectSame(m_sends.Take(), CtlSends(ctl::StatusRequest(Found(unit))),
               "status request to " + std::to_string(address));
  }

  for (const std::uint16_t version : {std::uint16_t{0x0253}, std::uint16_t{0x0254}}) {
    const AnnounceFields display = ListDisplay(version);
    Command(ID_UPDATE_ZONES);
    ExpectSame(m_sends.Take(), CtlSends(ctl::ZoneRequest(Found(display))),
               "zone request, software " + std::to_string(version));
  }
}

}  // namespace
}  // namespace tesk::test
