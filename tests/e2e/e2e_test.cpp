// SPDX-License-Identifier: MIT

// Tesk's real frame, listener and transport against the unit simulator, over
// a veth pair between two network namespaces. run_e2e.sh makes the network,
// starts the simulator on the demo fleet and runs this program in the app
// namespace; each test starts a frame of its own, whose listener broadcasts
// the first discovery request as at every start.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dialogs/ip_dialog.h"
#include "dialogs/ntp_dialog.h"
#include "dialogs/tz_dialog.h"
#include "dialogs/tz_dialog_probe.h"
#include "dialogs/zone_pages.h"
#include "protocol/listener.h"
#include "protocol/zone_table.h"
#include "tests/e2e/sim_texts.h"
#include "tests/gui/gui_test.h"
#include "tools/unitsim/fleet.h"
#include "ui/frame_probe.h"
#include "ui/main_frame.h"
#include "ui/panes.h"

extern char** environ;

namespace tesk::test {
namespace {

using sim::SimUnit;

constexpr int kListingMs = 10000;  // the whole fleet answers well within this
constexpr int kReplyMs = 5000;

std::string Hex(const UnitId& id) {
  std::string hex;
  char two[3];
  for (std::uint8_t b : id) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Env("TESK_E2E_FLEET").empty()) << "run through tests/e2e/run_e2e.sh";
    std::string error;
    auto fleet = sim::LoadFleet(Env("TESK_E2E_FLEET"), &error);
    ASSERT_TRUE(fleet) << error;
    m_fleet = std::move(*fleet);
    // On two segments, the second simulator's units are listed too.
    if (!Env("TESK_E2E_FLEET2").empty()) {
      auto second = sim::LoadFleet(Env("TESK_E2E_FLEET2"), &error);
      ASSERT_TRUE(second) << error;
      m_fleet.insert(m_fleet.end(), second->begin(), second->end());
    }
    m_frame = new CMainFrame("Tesk", wxPoint(50, 50), wxSize(800, 600));
    m_frame->Show();
    ASSERT_TRUE(RunUntil([&] { return List()->GetItemCount() == Count(); }, kListingMs))
        << "listed " << List()->GetItemCount() << " of " << Count() << " units";
    // The first unit listed was selected, and so asked for its status, by
    // itself. Its reply must be in before a test moves on: once a Scan has
    // emptied the list, a reply arriving late is one for no selected unit,
    // and the tool says so in a box that no test expects.
    const long selected = List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    ASSERT_GE(selected, 0) << "no unit selected after start-up";
    const std::string shown = Cell(selected, MyListControl::kHostNameColumn);
    const auto first = std::find_if(m_fleet.begin(), m_fleet.end(), [&](const SimUnit& u) {
      return Utf8(u.announce.hostName) == shown;
    });
    ASSERT_NE(first, m_fleet.end()) << shown << " is not in the fleet";
    const bool answers =
        std::find(first->ignores.begin(), first->ignores.end(), "status") == first->ignores.end();
    if (answers) {
      ASSERT_TRUE(
          RunUntil([&] { return Pane().find("Synchronisation") != std::string::npos; }, kReplyMs))
          << shown << ": the start-up status reply was not shown\n"
          << Pane();
    }
  }

  void TearDown() override { delete m_frame; }

  long Count() const { return static_cast<long>(m_fleet.size()); }
  MyListControl* List() const { return tesk::FrameProbe::UnitList(*m_frame); }
  std::string Cell(long row, int column) const {
    return List()->GetItemText(row, column).utf8_string();
  }
  std::string Pane() const {
    return tesk::FrameProbe::DetailPane(*m_frame)->GetValue().utf8_string();
  }

  const SimUnit& Unit(const std::string& hostName) const {
    const auto it = std::find_if(m_fleet.begin(), m_fleet.end(),
                                 [&](const SimUnit& u) { return u.announce.hostName == hostName; });
    EXPECT_NE(it, m_fleet.end()) << hostName << " is not in the fleet";
    return it != m_fleet.end() ? *it : m_fleet.front();
  }

  long RowOf(const std::string& hostName) const {
    for (long row = 0; row < List()->GetItemCount(); ++row) {
      if (Cell(row, MyListControl::kHostNameColumn) == Utf8(hostName)) return row;
    }
    return -1;
  }

  // Selects the unit's row as a click does; its details show at once, and
  // its status reply (which the selection requested) completes them.
  void SelectAndWaitForStatus(const std::string& hostName) {
    const long row = RowOf(hostName);
    ASSERT_GE(row, 0) << hostName << " is not listed";
    if (List()->GetItemState(row, wxLIST_STATE_SELECTED)) {
      List()->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    }
    List()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_TRUE(
        RunUntil([&] { return Pane().find("Synchronisation") != std::string::npos; }, kReplyMs))
        << hostName << ": no status reply shown\n"
        << Pane();
  }

  void Command(int id) { ASSERT_TRUE(m_frame->ProcessCommand(id)) << "command " << id; }

  // The simulator's log line for the first datagram, past the first `*seen` lines,
  // whose action is `action`; waits for it while the frame runs.
  nlohmann::json WaitForSimAction(const std::string& action, std::size_t* seen = nullptr) {
    nlohmann::json found;
    RunUntil(
        [&] {
          std::ifstream log(Env("TESK_E2E_SIM_LOG"));
          std::string line;
          std::size_t n = 0;
          while (std::getline(log, line)) {
            if (seen && n++ < *seen) continue;
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.value("action", "") == action) {
              found = j;
              if (seen) *seen = n;
              return true;
            }
          }
          return false;
        },
        kReplyMs);
    return found;
  }

  static wxTextCtrl* Text(wxDialog* d, int id) {
    return wxDynamicCast(d->FindWindow(id), wxTextCtrl);
  }

  std::vector<SimUnit> m_fleet;
  CMainFrame* m_frame = nullptr;
};

TEST_F(EndToEnd, StartupDiscoveryListsTheFleetSortedWithItsCount) {
  std::vector<const SimUnit*> expected;
  for (const SimUnit& u : m_fleet) expected.push_back(&u);
  std::stable_sort(expected.begin(), expected.end(), [](const SimUnit* a, const SimUnit* b) {
    return Lower(a->announce.hostName) < Lower(b->announce.hostName);
  });
  ASSERT_EQ(List()->GetItemCount(), Count());
  for (long row = 0; row < Count(); ++row) {
    EXPECT_EQ(Cell(row, MyListControl::kHostNameColumn), Utf8(expected[row]->announce.hostName))
        << "row " << row;
    EXPECT_EQ(Cell(row, MyListControl::kMacColumn), Mac(*expected[row])) << "row " << row;
  }
  const std::string count = "Device Count " + std::to_string(Count()) + "\t";
  EXPECT_TRUE(RunUntil(
      [&] { return m_frame->GetStatusBar()->GetStatusText(0).utf8_string() == count; }, kReplyMs))
      << m_frame->GetStatusBar()->GetStatusText(0).utf8_string();
}

TEST_F(EndToEnd, SelectionShowsTheSimulatedUnitsDetails) {
  struct Case {
    const char* hostName;
    std::vector<std::string> lines;  // each must appear as a whole line of the pane
  };
  const Case cases[] = {
      {"master-dhcp",
       {"Model Type: \tAlder Master Clock ", "\t\t0x00020000", "Software Ver:   \t2.54",
        "Network Mode:\tDHCP", "Host Name:     \tmaster-dhcp",
        "MAC Address:     \t00:1A:2B:00:00:03", "IP Address:      \t10.77.1.20",
        "Subnet Address:  \t255.255.0.0", "Gateway Address: \t10.77.0.254", "Sync Mode: \tNTP",
        "Locked Status: \tLocked", "NTP 1:   On    DHCP    10.77.0.123\tC  locked",
        "NTP 2:   On    DHCP    10.77.0.124\t3  good", "NTP 3:   Off   STATIC  0.0.0.0\t"}},
      {"juniper-76",
       {"Model Type: \tJuniper Digital Clock ", "Software Ver:   \t0.0", "Bootloader Ver:  \t0.0",
        "Network Mode:\tNot reported", "IP Address:      \t10.77.1.40",
        "Sync Mode: \tNo External Sync", "Locked Status: \tNo"}},
      {"Z\xFC"
       "rich-Uhr",
       {"Model Type: \tHazel Dynamo Display ", "Host Name:     \tZ\xC3\xBCrich-Uhr",
        "Sync Mode: \tDCF"}},
      {"corridor-clock-building-7-floor3",
       {"Model Type: \tCedar Master Clock Ethernet 1",
        "Host Name:     \tcorridor-clock-building-7-floor3", "Network Mode:\tStatic",
        "NTP 2:   On    STATIC  10.77.0.99\t0  error"}},
      {"World-Wall",
       {"Model Type: \tLarch TimeZone Display ", "\t\t0x00010010", "Sync Mode: \tGPS"}},
  };
  for (const Case& c : cases) {
    SelectAndWaitForStatus(c.hostName);
    const std::string pane = "\n" + Pane();
    for (const std::string& line : c.lines) {
      EXPECT_NE(pane.find("\n" + line + "\n"), std::string::npos)
          << c.hostName << ": no line \"" << line << "\" in\n"
          << pane;
    }
  }
  // A GPS unit shows no NTP servers.
  EXPECT_EQ(Pane().find("NTP Servers"), std::string::npos) << Pane();
}

TEST_F(EndToEnd, NetworkChangeShowsAfterTheNextScan) {
  const SimUnit& unit = Unit("cedar-eth2");
  SelectAndWaitForStatus("cedar-eth2");
  wxTEST_DIALOG(Command(ID_UPDATE_NETWORK), ExpectDialog<CIPDialog>([&](CIPDialog* d) {
                  return OperateDialog(d, [&] {
                    TypeInto(Text(d, ID_IP_HOST_NAME), "cedar-renamed");
                    TypeInto(Text(d, ID_IP_ADDRESS), "10.77.2.99");
                    TypeInto(Text(d, ID_IP_SUBNET), "255.255.255.0");
                    TypeInto(Text(d, ID_IP_GATEWAY), "10.77.2.1");
                  });
                }));
  const auto line = WaitForSimAction("set-network");
  ASSERT_TRUE(line.is_object()) << "the simulator never obeyed a set-network";
  EXPECT_EQ(line["to"], "10.77.1.23");
  EXPECT_EQ(line["units"], nlohmann::json::array({Mac(unit)}));

  // Nothing changes in the list until the unit answers the next discovery.
  EXPECT_GE(RowOf("cedar-eth2"), 0);
  Command(ID_SCAN);
  ASSERT_TRUE(RunUntil([&] { return List()->GetItemCount() == Count(); }, kListingMs))
      << "listed " << List()->GetItemCount() << " after the scan";
  EXPECT_EQ(RowOf("cedar-eth2"), -1);
  SelectAndWaitForStatus("cedar-renamed");  // the status reply came from its new address
  const std::string pane = Pane();
  for (const char* expected :
       {"Host Name:     \tcedar-renamed\n", "IP Address:      \t10.77.2.99\n",
        "Subnet Address:  \t255.255.255.0\n", "Gateway Address: \t10.77.2.1\n",
        "Network Mode:\tStatic\n"}) {
    EXPECT_NE(pane.find(expected), std::string::npos) << expected << "\n" << pane;
  }
}

TEST_F(EndToEnd, NtpChangeShowsWhenTheUnitIsSelectedAgain) {
  SelectAndWaitForStatus("master-dhcp");
  wxTEST_DIALOG(Command(ID_UPDATE_NTP), ExpectDialog<CNTPSDialog>([&](CNTPSDialog* d) {
                  return OperateDialog(d, [&] {
                    TypeInto(Text(d, CNTPSDialog::FieldId(2)), "10.77.0.200");
                    Click(d->FindWindow(CNTPSDialog::EnableId(2)));
                    Click(d->FindWindow(CNTPSDialog::EnableId(1)));  // server 2 off
                  });
                }));
  const auto line = WaitForSimAction("set-ntp");
  ASSERT_TRUE(line.is_object()) << "the simulator never obeyed a set-NTP";
  EXPECT_EQ(line["to"], "10.77.1.20");

  SelectAndWaitForStatus("cedar-eth2");
  SelectAndWaitForStatus("master-dhcp");
  const std::string pane = Pane();
  // Server 1 is as it was; the set sends address mode 0 for every server.
  for (const char* expected :
       {"NTP 1:   On    STATIC  10.77.0.123\tC  locked\n", "NTP 2:   Off   STATIC  10.77.0.124\t\n",
        "NTP 3:   On    STATIC  10.77.0.200\t0  init\n", "NTP 4:   Off   STATIC  0.0.0.0\t\n"}) {
    EXPECT_NE(pane.find(expected), std::string::npos) << expected << "\n" << pane;
  }
}

// What a zone set carries of a table, as text, for comparing a table that
// went out with the one that came back.
std::string SentFields(const ZoneTable& t, bool longForm) {
  std::string text = longForm ? "pages " + std::to_string(t.pageCount) + ", hold " +
                                    std::to_string(t.holdTime) + "\n"
                              : "";
  const std::size_t count = longForm ? zones::kLongCount : zones::kShortCount;
  const std::uint8_t legendMask = longForm ? 0xFF : zones::kShortLegendMask;
  for (std::size_t j = 0; j < count; ++j) {
    text += "zone " + std::to_string(j) + ": location " + std::to_string(t.location[j]) +
            ", flags " + std::to_string(t.flags[j] & zones::kSentFlagsMask) + ", legend \"";
    for (std::size_t i = 0; i < t.legendLength[j] % (zones::kLegendMaxLength + 1); ++i) {
      text.push_back(static_cast<char>(t.legend[j][i] & legendMask));
    }
    text += "\"\n";
  }
  return text;
}

TEST_F(EndToEnd, ZoneChangeReadsBackInASecondRequestInBothForms) {
  struct Case {
    const char* hostName;
    bool longForm;
  };
  const Case cases[] = {{"Lobby-Zones", false}, {"World-Wall", true}};
  std::size_t seen = 0;  // log lines already read
  for (const Case& c : cases) {
    SelectAndWaitForStatus(c.hostName);
    bool opened = false;
    ZoneTable sent;
    int editedZone = kNoZone;
    wxTEST_DIALOG(
        {
          Command(ID_UPDATE_ZONES);
          RunUntil([&] { return opened; }, kReplyMs);
        },
        ExpectDialog<CTZDialog>([&](CTZDialog* d) {
          opened = true;
          const int result = OperateDialog(d, [&] {
            editedZone = ZoneForRow(TzDialogProbe::Unit(*d)->Zones().zonesPerPageCode, 0, 0);
            Choose(TzDialogProbe::ZoneChoice(*d, 0, 0), ChoiceForLocation(42));
            TypeInto(TzDialogProbe::Legend(*d, 0, 0), "BERLIN");
            if (c.longForm) Choose(TzDialogProbe::PageCountChoice(*d), 2);  // three pages
          });
          sent = TzDialogProbe::Unit(*d)->Zones();
          return result;
        }));
    ASSERT_TRUE(opened) << c.hostName << ": no zone table came";
    ASSERT_NE(editedZone, kNoZone) << c.hostName;
    ASSERT_EQ(sent.location[editedZone], 42) << c.hostName << ": the edit did not take";
    const auto line = WaitForSimAction("set-zones", &seen);
    ASSERT_TRUE(line.is_object()) << c.hostName << ": the simulator never took the set";
    EXPECT_EQ(line["name"], c.longForm ? "MSG_SET_ZONES_LONG" : "MSG_SET_ZONES") << c.hostName;

    // The second request's reply, decoded from the bytes that arrived.
    opened = false;
    ZoneTable readBack;
    bool decoded = false;
    wxTEST_DIALOG(
        {
          Command(ID_UPDATE_ZONES);
          RunUntil([&] { return opened; }, kReplyMs);
        },
        ExpectDialog<CTZDialog>([&](CTZDialog* d) {
          opened = true;
          const CClockNode* unit = TzDialogProbe::Unit(*d);
          decoded = c.longForm ? readBack.LoadLong(unit->LongZoneBlock().data(), kZoneTableLongSize)
                               : readBack.LoadShort(unit->ShortZoneBlock().data(), kZoneTableSize);
          return CancelDialog(d, nullptr);
        }));
    ASSERT_TRUE(opened && decoded) << c.hostName << ": no second zone table";
    EXPECT_EQ(readBack.location[editedZone], 42) << c.hostName;
    EXPECT_EQ(SentFields(readBack, c.longForm), SentFields(sent, c.longForm)) << c.hostName;
    if (c.longForm) {
      EXPECT_EQ(readBack.pageCount, 3) << c.hostName;
    }
  }
}

TEST_F(EndToEnd, RebootAndFirmwareModeReachTheSelectedUnit) {
  struct Case {
    int command;
    const char* action;
    const char* type;
  };
  const Case cases[] = {{ID_REBOOT, "reboot", "77"}, {ID_FW_UPDATE, "firmware-mode", "66"}};
  const SimUnit& unit = Unit("birch-full-dhcp");
  SelectAndWaitForStatus("birch-full-dhcp");
  std::size_t seen = 0;
  for (const Case& c : cases) {
    Command(c.command);
    const auto line = WaitForSimAction(c.action, &seen);
    ASSERT_TRUE(line.is_object()) << "the simulator logged no " << c.action;
    EXPECT_EQ(line["to"], "10.77.1.21") << c.action;
    EXPECT_EQ(line["units"], nlohmann::json::array({Mac(unit)})) << c.action;
    EXPECT_EQ(line["hex"], std::string(c.type) + "000000" + Hex(unit.announce.unitId)) << c.action;
  }
  EXPECT_EQ(List()->GetItemCount(), Count()) << "the unit stays listed after its reboot";
}

// Run on the no-address fleet: a unit that reports 0.0.0.0 hears its
// commands by broadcast and knows them by its identifier.
TEST_F(EndToEnd, AUnitWithoutAnAddressIsReachedByBroadcast) {
  const SimUnit& unit = Unit("no-address");
  SelectAndWaitForStatus("no-address");
  EXPECT_NE(Pane().find("IP Address:      \t0.0.0.0\n"), std::string::npos) << Pane();
  EXPECT_NE(Pane().find("Sync Mode: \tAspen\n"), std::string::npos) << Pane();
  Command(ID_REBOOT);
  const auto line = WaitForSimAction("reboot");
  ASSERT_TRUE(line.is_object()) << "the simulator logged no reboot";
  EXPECT_EQ(line["to"], "255.255.255.255");
  EXPECT_EQ(line["broadcast"], true);
  EXPECT_EQ(line["units"], nlohmann::json::array({Mac(unit)})) << "only the unit it names";
}

// What a simulator's log shows it received of the message `name` (sent to
// the limited broadcast only, when `broadcastOnly`), once `count` of them
// are there or the wait has run out.
std::vector<nlohmann::json> ReceivedBy(const std::string& log, const std::string& name,
                                       std::size_t count, bool broadcastOnly = false) {
  std::vector<nlohmann::json> found;
  RunUntil(
      [&] {
        found.clear();
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
          const auto j = nlohmann::json::parse(line, nullptr, false);
          if (!j.is_object() || j.value("event", "") != "received" || j.value("name", "") != name) {
            continue;
          }
          if (broadcastOnly && j.value("to", "") != "255.255.255.255") continue;
          found.push_back(j);
        }
        return found.size() >= count;
      },
      kReplyMs);
  return found;
}

// The list as host-name|MAC texts, in row order, and the fleet's, sorted as
// the list sorts.
std::vector<std::string> Rows(MyListControl* list) {
  std::vector<std::string> rows;
  for (long row = 0; row < list->GetItemCount(); ++row) {
    rows.push_back(list->GetItemText(row, MyListControl::kHostNameColumn).utf8_string() + "|" +
                   list->GetItemText(row, MyListControl::kMacColumn).utf8_string());
  }
  return rows;
}

std::vector<std::string> ExpectedRows(const std::vector<SimUnit>& fleet) {
  std::vector<const SimUnit*> units;
  for (const SimUnit& u : fleet) units.push_back(&u);
  std::stable_sort(units.begin(), units.end(), [](const SimUnit* a, const SimUnit* b) {
    return Lower(a->announce.hostName) < Lower(b->announce.hostName);
  });
  std::vector<std::string> rows;
  for (const SimUnit* u : units) rows.push_back(Utf8(u->announce.hostName) + "|" + Mac(*u));
  return rows;
}

// Run on one segment: one interface, so every discovery is one datagram.
TEST_F(EndToEnd, EachDiscoveryIsOneDatagramOnASingleSegment) {
  const std::string log = Env("TESK_E2E_SIM_LOG");
  EXPECT_EQ(ReceivedBy(log, "MSG_DISCOVER", 1).size(), 1u) << "at start-up";
  Command(ID_SCAN);
  ASSERT_TRUE(RunUntil([&] { return List()->GetItemCount() == Count(); }, kListingMs));
  // A second copy would have come with the first: it is logged by now.
  const auto discoveries = ReceivedBy(log, "MSG_DISCOVER", 2);
  ASSERT_EQ(discoveries.size(), 2u) << "after a Scan";
  EXPECT_EQ(discoveries[1]["to"], "255.255.255.255");
  EXPECT_EQ(discoveries[1]["from"].get<std::string>().rfind("10.77.0.1:", 0), 0u)
      << discoveries[1]["from"];
  EXPECT_EQ(ReceivedBy(log, "MSG_DISCOVER", 3).size(), 2u) << "a third discovery came";
}

// Run on two segments (the demo fleet on the first, the plant fleet on the
// second, the default route through the first): each broadcast leaves once
// by each interface, and the units of both are listed and reached.
TEST_F(EndToEnd, BothSegmentsAreListedAndHearEveryBroadcastOnce) {
  const std::string first = Env("TESK_E2E_SIM_LOG");
  const std::string second = Env("TESK_E2E_SIM_LOG2");
  ASSERT_FALSE(second.empty()) << "run with a second segment";
  EXPECT_EQ(Rows(List()), ExpectedRows(m_fleet)) << "after start-up";

  struct Segment {
    const char* name;
    std::string log;
    const char* toolAddress;  // the tool's address on that segment
  };
  const Segment segments[] = {{"first segment", first, "10.77.0.1:"},
                              {"second segment", second, "10.78.0.1:"}};
  for (const Segment& s : segments) {
    const auto got = ReceivedBy(s.log, "MSG_DISCOVER", 1);
    ASSERT_EQ(got.size(), 1u) << s.name << ", at start-up";
    EXPECT_EQ(got[0]["from"].get<std::string>().rfind(s.toolAddress, 0), 0u) << got[0]["from"];
  }

  Command(ID_SCAN);
  ASSERT_TRUE(RunUntil([&] { return List()->GetItemCount() == Count(); }, kListingMs))
      << "listed " << List()->GetItemCount() << " of " << Count() << " after the scan";
  EXPECT_EQ(Rows(List()), ExpectedRows(m_fleet)) << "after a Scan";
  for (const Segment& s : segments) {
    EXPECT_EQ(ReceivedBy(s.log, "MSG_DISCOVER", 3).size(), 2u) << s.name << ", after a Scan";
  }

  // A unit without an address on the second segment: its status request and
  // its reboot go by broadcast, once by each interface, and it obeys.
  const SimUnit& lost = Unit("plant-lost-address");
  SelectAndWaitForStatus("plant-lost-address");
  EXPECT_NE(Pane().find("IP Address:      \t0.0.0.0\n"), std::string::npos) << Pane();
  Command(ID_REBOOT);
  for (const Segment& s : segments) {
    SCOPED_TRACE(s.name);
    const auto reboots = ReceivedBy(s.log, "MSG_REBOOT", 1);
    ASSERT_EQ(reboots.size(), 1u);
    // Sent before the reboot, a second copy of the request is logged by now.
    const auto requests = ReceivedBy(s.log, "MSG_GET_STATUS", 1, true);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(reboots[0]["to"], "255.255.255.255");
    EXPECT_EQ(reboots[0]["broadcast"], true);
  }
  // Only the unit it names obeys; the first segment has no such unit.
  EXPECT_EQ(ReceivedBy(first, "MSG_REBOOT", 1)[0]["action"], "ignored");
  const auto obeyed = ReceivedBy(second, "MSG_REBOOT", 1);
  ASSERT_EQ(obeyed.size(), 1u);
  EXPECT_EQ(obeyed[0]["action"], "reboot");
  EXPECT_EQ(obeyed[0]["units"], nlohmann::json::array({Mac(lost)}));
  EXPECT_EQ(obeyed[0]["hex"], "77000000" + Hex(lost.announce.unitId));
}

// Runs the simulator's junk sender in the units' namespace and keeps the
// frame's event loop going until it has finished.
int SendJunkFromTheUnitsSide(std::size_t count, std::uint32_t seed) {
  std::vector<std::string> args = {"ip",
                                   "netns",
                                   "exec",
                                   Env("TESK_E2E_UNITS_NS"),
                                   Env("TESK_E2E_UNITSIM"),
                                   "--send-junk",
                                   std::to_string(count),
                                   "--seed",
                                   std::to_string(seed),
                                   "--to",
                                   "10.77.0.1"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "ip", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  const bool ended = RunUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30000);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(EndToEnd, JunkLeavesTheToolRunningAndListingCorrectly) {
  std::vector<std::string> before;
  for (long row = 0; row < Count(); ++row) before.push_back(Cell(row, 0) + "|" + Cell(row, 1));
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    ASSERT_EQ(SendJunkFromTheUnitsSide(700, seed), 0) << "seed " << seed;
  }
  // A status reply queues behind the junk on the listener's socket: once it
  // shows, every junk datagram has been screened.
  SelectAndWaitForStatus("juniper-76");
  std::vector<std::string> after;
  for (long row = 0; row < List()->GetItemCount(); ++row) {
    after.push_back(Cell(row, 0) + "|" + Cell(row, 1));
  }
  EXPECT_EQ(after, before);
  ASSERT_TRUE(tesk::FrameProbe::Listener(*m_frame)->IsListening());

  Command(ID_SCAN);
  ASSERT_TRUE(RunUntil([&] { return List()->GetItemCount() == Count(); }, kListingMs));
  SelectAndWaitForStatus("master-dhcp");
  EXPECT_EQ(List()->GetItemCount(), Count());
}

}  // namespace
}  // namespace tesk::test
