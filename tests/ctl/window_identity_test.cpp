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

void ExpectSame(const std::vector<SentDatagram>& window, const std::vector<ctl::Captured>& ctl,
                const std::string& what) {
  ASSERT_EQ(window.size(), 1u) << what << ": the window's sends";
  ASSERT_EQ(ctl.size(), 1u) << what << ": teskctl's sends";
  EXPECT_EQ(ctl[0].address, window[0].address) << what;
  EXPECT_EQ(ctl[0].port, window[0].port) << what;
  EXPECT_EQ(ctl[0].broadcast, window[0].broadcast) << what;
  EXPECT_EQ(FirstDifference(ctl[0].bytes, window[0].bytes), "") << what;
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

// The table as read, sent back: by OK in the window's dialog, and by
// `zones set` with the document `zones get` printed for it.
TEST_F(WindowIdentityTest, SetZonesInBothForms) {
  for (const std::uint16_t version : {std::uint16_t{0x0253}, std::uint16_t{0x0254}}) {
    const bool longForm = version >= 0x0254;
    const AnnounceFields unit = ListDisplay(version);
    Command(ID_UPDATE_ZONES);
    m_sends.Clear();
    ZoneTableFields reply = NumberedZones(longForm, 3, 2);
    reply.zones[1].flags = 0x01;
    reply.zones[4].legend = Legend("Z\xFCrich");
    reply.zones[4].legendLength = 6;
    const Bytes replyBytes = ZoneTableBytes(reply);
    wxTEST_DIALOG(DeliverTable(replyBytes),
                  ExpectDialog<CTZDialog>([](CTZDialog* d) { return OperateDialog(d, nullptr); }));
    const auto window = m_sends.Take();

    const ctl::FoundUnit found = Found(unit);
    ZoneTable read;
    ASSERT_TRUE(longForm ? read.LoadLong(replyBytes.data(), replyBytes.size())
                         : read.LoadShort(replyBytes.data(), replyBytes.size()));
    const std::string document = ctl::ZonesDocument(found, read).dump(2);
    ZoneTable table = read;
    std::string error;
    ASSERT_TRUE(ctl::ApplyZonesDocument(document, "zones.json", found, table, &error)) << error;
    ExpectSame(window, CtlSends(ctl::SetZonesCommand(found, table)),
               longForm ? "long form" : "short form");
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

}  // namespace
}  // namespace tesk::test
