// SPDX-License-Identifier: MIT

// Announces and status replies as the listener delivers them, and the
// operator's selection and activation of list rows.
#include "tests/gui/frame_fixture.h"

namespace tesk::test {
namespace {

using UnitsTest = FrameTest;

// The first five bytes of the MAC that AnnounceFields starts with; UnitNamed replaces just the
// sixth, so a test appends two hex digits to get a unit's full MAC.
const char kMacPrefix[] = "00:1A:2B:3C:4D:";

struct OrderCase {
  const char* name;
  std::vector<std::string> arrivals;  // host names; unit k gets MAC byte k + 1
  std::vector<std::string> rows;      // "host|mac" top to bottom
};

// In the last case "clock", "Clock" and "clock" compare equal, so they keep their arrival order,
// MACs 01, 02 and 04, below alpha, which arrived third with 03. The MAC in each expected row shows
// that both columns moved together.
TEST_F(UnitsTest, RowsAreSortedByHostNameWithEachMacBesideItsOwnName) {
  const std::string m = kMacPrefix;
  const OrderCase cases[] = {
      {"three units",
       {"beta", "alpha", "gamma"},
       {"alpha|" + m + "02", "beta|" + m + "01", "gamma|" + m + "03"}},
      {"case ignored",
       {"Beta", "alpha", "GAMMA", "delta"},
       {"alpha|" + m + "02", "Beta|" + m + "01", "delta|" + m + "04", "GAMMA|" + m + "03"}},
      {"equal names keep arrival",
       {"clock", "Clock", "alpha", "clock"},
       {"alpha|" + m + "03", "clock|" + m + "01", "Clock|" + m + "02", "clock|" + m + "04"}},
  };
  for (const auto& c : cases) {
    // Scan empties the list and the fleet, so each case starts from nothing and its first arrival
    // is again the one that gets selected.
    Command(ID_SCAN);
    for (std::size_t k = 0; k < c.arrivals.size(); ++k) {
      Announce(UnitNamed(c.arrivals[k], static_cast<std::uint8_t>(k + 1)));
    }
    EXPECT_EQ(Rows(), c.rows) << c.name;
    EXPECT_EQ(tesk::FrameProbe::FleetOf(*m_frame).Units().GetCount(), c.arrivals.size()) << c.name;
    // The first arrival stays selected wherever later rows push it.
    const long selected = SelectedRow();
    // Fatal, because the row number is used to read a cell next and -1 is no row.
    ASSERT_GE(selected, 0) << c.name;
    EXPECT_EQ(Cell(selected, MyListControl::kMacColumn), m + "01") << c.name;
    EXPECT_EQ(List()->GetSelectedItemCount(), 1) << c.name;
  }
}

// The first announce into an empty list selects its own row, and that selection fills the pane and
// sends the query. Later announces insert rows without selecting them.
TEST_F(UnitsTest, FirstAnnounceSelectsItsRowAndQueriesThatUnitOnce) {
  const AnnounceFields beta = UnitNamed("beta", 2);
  Announce(beta);
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(StatusText(), "Device Count 1\t");
  ASSERT_EQ(PaneLines().size(), 15u);
  EXPECT_EQ(PaneLines()[9], "Host Name:     \tbeta");
  // Take also empties the capture, so the check at the end of the test sees just what the later
  // announces sent.
  auto sent = m_sends.Take();
  ASSERT_EQ(sent.size(), 1u);
  ExpectDatagram(sent[0], Ip(10, 0, 0, 2), true, ShortCommand(49, beta.unitId), "status request");

  // Later announces neither move the selection nor query anyone.
  Announce(UnitNamed("alpha", 1));
  EXPECT_EQ(StatusText(), "Device Count 2\t");
  Announce(UnitNamed("gamma", 3));
  EXPECT_EQ(StatusText(), "Device Count 3\t");
  // alpha sorts above beta and pushes it from row 0 to row 1; gamma goes below. The selection has
  // to follow the unit, not the row number.
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(Cell(1, MyListControl::kHostNameColumn), "beta");
  EXPECT_EQ(PaneLines()[9], "Host Name:     \tbeta");
  EXPECT_TRUE(m_sends.All().empty());
}

TEST_F(UnitsTest, AnnounceAtZeroAddressIsQueriedByBroadcast) {
  AnnounceFields unit = UnitNamed("nowhere", 9);
  unit.address = 0;
  Announce(unit);
  const auto sent = m_sends.Take();
  ASSERT_EQ(sent.size(), 1u);
  ExpectDatagram(sent[0], Ip(255, 255, 255, 255), true, ShortCommand(49, unit.unitId),
                 "status request");
}

TEST_F(UnitsTest, SelectingARowShowsThatUnitAndQueriesItOnce) {
  Announce(UnitNamed("alpha", 1));
  const AnnounceFields beta = UnitNamed("beta", 2);
  Announce(beta);
  // Drops the query that alpha's arrival sent, leaving the one caused by selecting beta.
  m_sends.Clear();
  Select(1);
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(List()->GetSelectedItemCount(), 1);
  ASSERT_EQ(PaneLines().size(), 15u);
  EXPECT_EQ(PaneLines()[9], "Host Name:     \tbeta");
  EXPECT_EQ(PaneLines()[11], "IP Address:      \t10.0.0.2");
  auto sent = m_sends.Take();
  ASSERT_EQ(sent.size(), 1u);
  ExpectDatagram(sent[0], beta.address, true, ShortCommand(49, beta.unitId), "status request");
}

// The worked example: a master clock synchronised by NTP with one server.
TEST_F(UnitsTest, DetailPaneReproducesTheWorkedExampleLineForLine) {
  Announce(AnnounceFields{});
  const std::vector<std::string> unitInfo = {
      "Device Info",
      "Model Type: \tAlder Master Clock ",
      "\t\t0x00020000",
      "Software Ver:   \t2.54",
      "Time Zone Ver:   \t1.10",
      "Bootloader Ver:  \t1.3",
      "",
      "Network Info",
      "Network Mode:\tDHCP",
      "Host Name:     \tclock-1",
      "MAC Address:     \t00:1A:2B:3C:4D:5E",
      "IP Address:      \t192.168.1.20",
      "Subnet Address:  \t255.255.255.0",
      "Gateway Address: \t192.168.1.1",
      "",
  };
  EXPECT_EQ(PaneLines(), unitInfo);

  StatusFields status;
  status.syncSource = 1;
  status.locked = 1;
  // The remaining three servers keep their defaults and are still listed, as Off with address
  // 0.0.0.0.
  status.servers[0] = {0, 1, 0x0C, 4, Ip(192, 168, 1, 5)};
  Status(status);
  std::vector<std::string> all = unitInfo;
  const std::vector<std::string> syncInfo = {
      "Synchronisation",
      "Sync Mode: \tNTP",
      "Locked Status: \tLocked",
      "NTP Servers: ",
      "NTP 1:   On    STATIC  192.168.1.5\tC  locked",
      "NTP 2:   Off   STATIC  0.0.0.0\t",
      "NTP 3:   Off   STATIC  0.0.0.0\t",
      "NTP 4:   Off   STATIC  0.0.0.0\t",
  };
  all.insert(all.end(), syncInfo.begin(), syncInfo.end());
  EXPECT_EQ(PaneLines(), all);
  // The reply is also kept in the unit's record, not just printed: the block's data pointer is
  // null until one has been stored.
  ASSERT_NE(tesk::FrameProbe::FleetOf(*m_frame).Units().GetFirst()->GetData()->StatusBlock().data(),
            nullptr);

  // A second reply appends a second section; the next selection starts over.
  Status(status);
  // The pane now holds 15 + 8 + 8 = 31 lines; reselecting the row brings it back to the first 15.
  all.insert(all.end(), syncInfo.begin(), syncInfo.end());
  EXPECT_EQ(PaneLines(), all);
  // The announce already selected row 0, and selecting a selected row changes nothing, so it is
  // cleared first to make Select raise its event.
  Deselect(0);
  Select(0);
  EXPECT_EQ(PaneLines(), unitInfo);
}

TEST_F(UnitsTest, GpsReplyShowsThreeLinesAndNoServers) {
  Announce(AnnounceFields{});
  StatusFields status;
  status.syncSource = 2;
  status.locked = 0;
  // The same server that the NTP example lists, given here to show that a GPS reply leaves it out:
  // 15 unit lines plus 3 make 18.
  status.servers[0] = {0, 1, 0x0C, 4, Ip(192, 168, 1, 5)};
  Status(status);
  const auto lines = PaneLines();
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(
      std::vector<std::string>(lines.begin() + 15, lines.end()),
      (std::vector<std::string>{"Synchronisation", "Sync Mode: \tGPS", "Locked Status: \tNo"}));
}

// The Status helper names no unit, so the frame files the reply under the selected row. alpha was
// selected on arrival; moving to beta first shows that the current selection decides, not the
// first arrival.
TEST_F(UnitsTest, ReplyBelongsToTheUnitSelectedWhenItArrives) {
  Announce(UnitNamed("alpha", 1));
  Announce(UnitNamed("beta", 2));
  Select(1);
  Status(StatusFields{});
  const CClockNode* alpha =
      FindUnit(tesk::FrameProbe::FleetOf(*m_frame).Units(), wxString(kMacPrefix) + "01");
  const CClockNode* beta =
      FindUnit(tesk::FrameProbe::FleetOf(*m_frame).Units(), wxString(kMacPrefix) + "02");
  ASSERT_NE(alpha, nullptr);
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(alpha->StatusBlock().data(), nullptr);
  EXPECT_NE(beta->StatusBlock().data(), nullptr);
  EXPECT_EQ(PaneLines()[9], "Host Name:     \tbeta");
  EXPECT_EQ(PaneLines()[15], "Synchronisation");
}

TEST_F(UnitsTest, ReplyWithNothingSelectedIsReportedAndDiscarded) {
  Announce(AnnounceFields{});
  Deselect(0);
  const auto pane = PaneLines();
  // wxTEST_DIALOG runs the statement and fails the test unless the expected box opens during it.
  // The box is answered by the hook, so the modal call does not block.
  wxTEST_DIALOG(Status(StatusFields{}),
                ExpectErrorBox("Error: Data received with no unit selected"));
  EXPECT_EQ(tesk::FrameProbe::FleetOf(*m_frame).Units().GetFirst()->GetData()->StatusBlock().data(),
            nullptr);
  EXPECT_EQ(PaneLines(), pane);

  // With an empty list too.
  Command(ID_SCAN);
  wxTEST_DIALOG(Status(StatusFields{}),
                ExpectErrorBox("Error: Data received with no unit selected"));
}

// A row whose MAC has no record: only reachable from outside the handlers,
// but every lookup must survive it.
TEST_F(UnitsTest, RowWithoutRecordIsRefusedOnSelectionAndItsReplyDropped) {
  Announce(AnnounceFields{});
  const auto pane = PaneLines();
  m_sends.Clear();
  // Written straight into the list control, so the fleet has no record behind this row's MAC.
  const long row = List()->InsertItem(1, "stray");
  List()->SetItem(row, MyListControl::kMacColumn, "00:00:00:00:00:00");
  wxTEST_DIALOG(Select(row), ExpectErrorBox("Selection Error, please select unit and try again"));
  EXPECT_EQ(PaneLines(), pane);
  EXPECT_TRUE(m_sends.All().empty());
  // The reply is dropped without a box; the fallback hook fails the test if
  // one opens.
  Status(StatusFields{});
  EXPECT_EQ(tesk::FrameProbe::FleetOf(*m_frame).Units().GetFirst()->GetData()->StatusBlock().data(),
            nullptr);
  EXPECT_EQ(PaneLines(), pane);
}

// A row finds its record by MAC, and the search stops at the first match. Selecting zulu's row
// therefore shows alpha and queries alpha's address.
TEST_F(UnitsTest, TwoAnnouncesWithOneMacGiveTwoRowsThatBothResolveToTheFirst) {
  AnnounceFields first = UnitNamed("alpha", 7);
  AnnounceFields second = UnitNamed("zulu", 7);
  // A different address and identifier let the captured datagram tell which of the two records was
  // used.
  second.address = Ip(10, 0, 0, 99);
  second.unitId.fill(0x99);
  Announce(first);
  Announce(second);
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"alpha|00:1A:2B:3C:4D:07", "zulu|00:1A:2B:3C:4D:07"}));
  EXPECT_EQ(tesk::FrameProbe::FleetOf(*m_frame).Units().GetCount(), 2u);
  EXPECT_EQ(StatusText(), "Device Count 2\t");
  m_sends.Clear();

  Select(1);
  EXPECT_EQ(PaneLines()[9], "Host Name:     \talpha");
  auto sent = m_sends.Take();
  ASSERT_EQ(sent.size(), 1u);
  ExpectDatagram(sent[0], first.address, true, ShortCommand(49, first.unitId), "status request");
}

TEST_F(UnitsTest, ActivationColoursTheRowRedAndQueriesTheUnitAgain) {
  Announce(UnitNamed("alpha", 1));
  const AnnounceFields beta = UnitNamed("beta", 2);
  Announce(beta);
  Announce(UnitNamed("gamma", 3));
  Select(1);
  // Adds the sync section, so that the pane's return to 15 lines below proves that activation
  // selected the row afresh.
  Status(StatusFields{});
  ASSERT_GT(PaneLines().size(), 15u);
  m_sends.Clear();

  const wxColour red(255, 0, 0);
  // The second round starts with the row already red and selected, and must still send one query.
  for (int round = 1; round <= 2; ++round) {
    Activate(1);
    EXPECT_EQ(List()->GetItemTextColour(1), red) << "round " << round;
    EXPECT_EQ(SelectedRow(), 1) << "round " << round;
    // The reselection rewrote the pane: the sync section is gone.
    EXPECT_EQ(PaneLines().size(), 15u) << "round " << round;
    auto sent = m_sends.Take();
    ASSERT_EQ(sent.size(), 1u) << "round " << round;
    ExpectDatagram(sent[0], beta.address, true, ShortCommand(49, beta.unitId), "status request");
  }
  EXPECT_NE(List()->GetItemTextColour(0), red);
  EXPECT_NE(List()->GetItemTextColour(2), red);

  // Activating another row colours it too and leaves the first red.
  Select(2);
  Activate(2);
  EXPECT_EQ(List()->GetItemTextColour(1), red);
  EXPECT_EQ(List()->GetItemTextColour(2), red);
  EXPECT_NE(List()->GetItemTextColour(0), red);
}

TEST_F(UnitsTest, ActivationWithNothingSelectedIsReported) {
  Announce(UnitNamed("alpha", 1));
  // The first announce selected this row; without clearing it the activation would succeed.
  Deselect(0);
  m_sends.Clear();
  wxTEST_DIALOG(Activate(0), ExpectErrorBox("Error: Activate from non selected"));
  EXPECT_NE(List()->GetItemTextColour(0), wxColour(255, 0, 0));
  EXPECT_EQ(SelectedRow(), -1);
  EXPECT_TRUE(m_sends.All().empty());
}

}  // namespace
}  // namespace tesk::test
