// SPDX-License-Identifier: MIT

// A burst of announces queued faster than the frame lists them: the frame
// lists part of it, lets the event loop run, and goes on where it stopped.
// With a listing slice of zero every queued announce takes that path, one
// row per pass of the event loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "protocol/listener.h"
#include "tests/gui/frame_fixture.h"

namespace tesk::test {
namespace {

class BurstTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    tesk::FrameProbe::FleetOf(*m_frame).SetListingSlice(
        std::chrono::steady_clock::duration::zero());
  }

  // What the operator could see at this moment, checked against what the
  // frame holds: a row for every record, in order, the count of them in the
  // status bar, and the first arrival selected. Empty when all holds.
  std::string Inconsistency(const std::string& firstMac) const {
    const long rows = List()->GetItemCount();
    if (static_cast<std::size_t>(rows) != tesk::FrameProbe::FleetOf(*m_frame).Units().GetCount()) {
      return "rows " + std::to_string(rows) + ", records " +
             std::to_string(tesk::FrameProbe::FleetOf(*m_frame).Units().GetCount());
    }
    if (rows == 0) return "";
    const std::string count = "Device Count " + std::to_string(rows) + "\t";
    const std::string shown = m_frame->GetStatusBar()->GetStatusText(0).utf8_string();
    if (shown != count) return "status bar \"" + shown + "\" with " + std::to_string(rows);
    for (long row = 1; row < rows; ++row) {
      if (List()->GetItemText(row).CmpNoCase(List()->GetItemText(row - 1)) < 0) {
        return "row " + std::to_string(row) + " out of order";
      }
    }
    const long selected = SelectedRow();
    if (List()->GetSelectedItemCount() != 1 ||
        Cell(selected, MyListControl::kMacColumn) != firstMac) {
      return "the first arrival is not the one selection";
    }
    return "";
  }
};

std::string MacOf(const AnnounceFields& unit) {
  char mac[32];
  std::snprintf(mac, sizeof mac, "%02X:%02X:%02X:%02X:%02X:%02X", unit.mac[0], unit.mac[1],
                unit.mac[2], unit.mac[3], unit.mac[4], unit.mac[5]);
  return mac;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The rows the arrivals give when each is listed at once, in turn: a stable
// sort by host name, ignoring case.
std::vector<std::string> OrderOfHandlingEachAtOnce(const std::vector<AnnounceFields>& arrivals) {
  std::vector<std::size_t> order(arrivals.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return Lower(arrivals[a].hostName) < Lower(arrivals[b].hostName);
  });
  std::vector<std::string> rows;
  for (std::size_t k : order) rows.push_back(arrivals[k].hostName + "|" + MacOf(arrivals[k]));
  return rows;
}

const wxColour kRed(255, 0, 0);

TEST_F(BurstTest, EveryPassShowsAConsistentListAndTheEndIsTheOrderOfHandlingEachAtOnce) {
  // Names out of order, repeated and in mixed case, so that both the place
  // of each row and the order of equal names are at stake.
  const std::vector<std::string> stems = {"tower", "Annex", "gate", "annex", "Tower", "dock"};
  std::vector<AnnounceFields> arrivals;
  for (int k = 0; k < 60; ++k) {
    AnnounceFields unit = UnitNamed(stems[(k * 7) % stems.size()] + std::to_string(k % 4),
                                    static_cast<std::uint8_t>(k + 1));
    arrivals.push_back(unit);
  }
  for (const auto& unit : arrivals) Queue(unit);

  const std::string firstMac = MacOf(arrivals.front());
  std::vector<std::string> seen;
  bool sawWaiting = false;
  ASSERT_TRUE(RunPassByPass([&] {
    const std::string problem = Inconsistency(firstMac);
    if (!problem.empty()) seen.push_back(problem);
    sawWaiting = sawWaiting || tesk::FrameProbe::FleetOf(*m_frame).WaitingAnnounces() > 0;
    return List()->GetItemCount() == static_cast<long>(arrivals.size()) &&
           tesk::FrameProbe::FleetOf(*m_frame).WaitingAnnounces() == 0;
  }));
  EXPECT_TRUE(seen.empty()) << seen.front();
  EXPECT_TRUE(sawWaiting) << "the burst never took the waiting path";

  // Handled one at a time, each row would go after every row that does not
  // sort after it: a stable sort of the arrivals.
  std::vector<std::size_t> order(arrivals.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return Lower(arrivals[a].hostName) < Lower(arrivals[b].hostName);
  });
  std::vector<std::string> expected;
  for (std::size_t k : order) expected.push_back(arrivals[k].hostName + "|" + MacOf(arrivals[k]));
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(Inconsistency(firstMac), "");
}

TEST_F(BurstTest, AScanForgetsAnnouncesStillWaiting) {
  for (int k = 0; k < 30; ++k) Queue(UnitNamed("old" + std::to_string(k), k + 1));
  // The queued events run, as before any input is read: most of them wait.
  wxTheApp->ProcessPendingEvents();
  ASSERT_GT(tesk::FrameProbe::FleetOf(*m_frame).WaitingAnnounces(), 0u);

  Command(ID_SCAN);
  EXPECT_EQ(tesk::FrameProbe::FleetOf(*m_frame).WaitingAnnounces(), 0u);
  EXPECT_EQ(List()->GetItemCount(), 0);

  // An answer to the new discovery is listed alone: nothing of the old burst
  // comes after it.
  Queue(UnitNamed("new", 0x7F));
  ASSERT_TRUE(RunUntil([&] { return List()->GetItemCount() >= 1; }));
  EXPECT_EQ(Rows(), std::vector<std::string>{"new|00:1A:2B:3C:4D:7F"});
  EXPECT_EQ(tesk::FrameProbe::FleetOf(*m_frame).Units().GetCount(), 1u);
}

TEST_F(BurstTest, ABurstWhileARowIsSelectedAndRedKeepsThatUnitSelectedAndRedWhereverItsRowMoves) {
  struct Case {
    const char* name;
    std::vector<std::string> before;  // listed before the burst; the first is selected
    long selectedRow;                 // the row the operator selects and activates
    std::vector<std::string> burst;
  };
  const Case kCases[] = {
      {"rows arrive above and below it",
       {"middle", "zulu"},
       0,
       {"alpha", "zz-last", "Beta", "mike", "ALPHA", "yankee", "charlie", "Middle"}},
      {"every row arrives above it",
       {"zulu", "yankee"},
       1,
       {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"}},
      {"its own name again, and after it", {"gate"}, 0, {"gate", "Gate", "gate", "a", "z"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Command(ID_SCAN);
    std::vector<AnnounceFields> arrivals;
    std::uint8_t last = 1;
    for (const std::string& name : c.before) arrivals.push_back(UnitNamed(name, last++));
    for (const auto& unit : arrivals) Announce(unit);
    ASSERT_TRUE(
        RunUntil([&] { return List()->GetItemCount() == static_cast<long>(c.before.size()); }));
    Select(c.selectedRow);
    Activate(c.selectedRow);
    const std::string chosenMac = Cell(c.selectedRow, MyListControl::kMacColumn);
    ASSERT_EQ(List()->GetItemTextColour(c.selectedRow), kRed);

    for (const std::string& name : c.burst) {
      arrivals.push_back(UnitNamed(name, last++));
      Queue(arrivals.back());
    }
    // After every pass: the one selected row is still the chosen unit's and
    // the only red one, wherever the rows above it pushed it.
    std::vector<std::string> seen;
    ASSERT_TRUE(RunPassByPass([&] {
      const long rows = List()->GetItemCount();
      const long selected = SelectedRow();
      if (List()->GetSelectedItemCount() != 1 || selected < 0 ||
          Cell(selected, MyListControl::kMacColumn) != chosenMac) {
        seen.push_back("the chosen unit is not the one selection with " + std::to_string(rows) +
                       " rows");
      }
      for (long row = 0; row < rows; ++row) {
        if ((List()->GetItemTextColour(row) == kRed) != (row == selected)) {
          seen.push_back("row " + std::to_string(row) + " red or not against the selection");
        }
      }
      const std::string shown = m_frame->GetStatusBar()->GetStatusText(0).utf8_string();
      if (shown != "Device Count " + std::to_string(rows) + "\t") {
        seen.push_back("status bar \"" + shown + "\" with " + std::to_string(rows));
      }
      return rows == static_cast<long>(arrivals.size()) &&
             tesk::FrameProbe::FleetOf(*m_frame).WaitingAnnounces() == 0;
    }));
    EXPECT_TRUE(seen.empty()) << seen.front();
    EXPECT_EQ(Rows(), OrderOfHandlingEachAtOnce(arrivals));
  }
}

TEST_F(BurstTest, RowsOfSeveralBurstsInterleaveByHostNameAsIfEachWereListedAtOnce) {
  // Each burst waits and is listed a row per pass; the second arrives while
  // the first is still waiting, and its names fall between and onto the
  // first's.
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> bursts;
    bool overlapping;  // the next burst is queued before the last one is listed
  };
  const Case kCases[] = {
      {"between each other", {{"b", "d", "f", "h"}, {"a", "c", "e", "g", "i"}}, false},
      {"onto equal names, in mixed case", {{"Tower", "annex"}, {"tower", "Annex", "TOWER"}}, false},
      {"queued while the first still waits",
       {{"m1", "m3", "m5"}, {"m2", "m4", "m0", "M3"}, {"m6", "m3"}},
       true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Command(ID_SCAN);
    std::vector<AnnounceFields> arrivals;
    std::uint8_t last = 1;
    for (const auto& burst : c.bursts) {
      for (const std::string& name : burst) {
        arrivals.push_back(UnitNamed(name, last++));
        Queue(arrivals.back());
      }
      const std::string first = MacOf(arrivals.front());
      if (c.overlapping) {
        // Part of this burst is listed, the rest still waits.
        wxTheApp->ProcessPendingEvents();
        continue;
      }
      const long expected = static_cast<long>(arrivals.size());
      std::vector<std::string> seen;
      ASSERT_TRUE(RunPassByPass([&] {
        const std::string problem = Inconsistency(first);
        if (!problem.empty()) seen.push_back(problem);
        return List()->GetItemCount() == expected &&
               tesk::FrameProbe::FleetOf(*m_frame).WaitingAnnounces() == 0;
      }));
      EXPECT_TRUE(seen.empty()) << seen.front();
    }
    ASSERT_TRUE(RunUntil([&] {
      return List()->GetItemCount() == static_cast<long>(arrivals.size()) &&
             tesk::FrameProbe::FleetOf(*m_frame).WaitingAnnounces() == 0;
    }));
    EXPECT_EQ(Rows(), OrderOfHandlingEachAtOnce(arrivals));
    EXPECT_EQ(Inconsistency(MacOf(arrivals.front())), "");
  }
}

// The listener's word that the system dropped answers, queued as it
// queues it: after the announces that did arrive.
void QueueDropNotice(CMainFrame* frame, long dropped) {
  auto* notice = new wxCommandEvent(wxEVT_MENU, ID_ANSWERS_DROPPED);
  notice->SetExtraLong(dropped);
  wxQueueEvent(frame, notice);
}

// However the notice falls against the burst's rows and its put-off count
// writes, the count is told with the note once, until the next Scan, and
// the count text itself is the one written without it.
TEST_F(BurstTest, DroppedAnswersAreToldOnceBesideTheCountUntilTheNextScan) {
  const std::string kNote = " (answers were lost: Scan again)";
  struct Case {
    const char* name;
    int before;  // announces queued before the first notice
    int after;   // announces queued after it
    int notices;
    bool settleFirst;  // the burst is listed and counted before the notice comes
  };
  const Case cases[] = {
      {"notice behind rows still waiting to be listed", 12, 0, 1, false},
      {"notice amid the burst, more rows after it", 6, 6, 1, false},
      {"notice after the burst was listed and counted", 12, 0, 1, true},
      {"notice before any answer of the discovery", 0, 5, 1, false},
      {"two notices in one discovery", 6, 6, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command(ID_SCAN);
    int mac = 1;
    for (int k = 0; k < c.before; ++k) Queue(UnitNamed("b" + std::to_string(k), mac++));
    if (c.settleFirst) {
      ASSERT_TRUE(RunUntil([&] {
        return StatusText() == "Device Count " + std::to_string(c.before) + "\t" &&
               tesk::FrameProbe::FleetOf(*m_frame).WaitingAnnounces() == 0;
      })) << StatusText();
    }
    for (int n = 0; n < c.notices; ++n) {
      QueueDropNotice(m_frame, 40 * (n + 1));
      for (int k = 0; k < c.after; ++k) Queue(UnitNamed("a" + std::to_string(k), mac++));
    }
    const int total = c.before + c.after * c.notices;
    const std::string told = "Device Count " + std::to_string(total) + "\t" + kNote;
    ASSERT_TRUE(RunUntil([&] {
      return StatusText() == told && tesk::FrameProbe::FleetOf(*m_frame).WaitingAnnounces() == 0;
    })) << StatusText();
    EXPECT_EQ(List()->GetItemCount(), total);

    // Scan takes the note back at once and leaves the count; the next
    // discovery's answers, none lost, are counted without it.
    Command(ID_SCAN);
    EXPECT_EQ(StatusText(), "Device Count " + std::to_string(total) + "\t");
    Queue(UnitNamed("next", 0x7E));
    ASSERT_TRUE(RunUntil([&] { return List()->GetItemCount() == 1; }));
    ASSERT_TRUE(RunUntil([&] { return StatusText() == "Device Count 1\t"; })) << StatusText();
  }
}

}  // namespace
}  // namespace tesk::test
