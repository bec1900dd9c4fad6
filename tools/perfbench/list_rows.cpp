// SPDX-License-Identifier: MIT

// list_rows: what one listed row costs Tesk's unit list, with its face for
// screen readers, beside the toolkit's bare list of the same style.
//
//   tesk_list_rows [--rows N] [--rounds R]
//
// A frame holds both lists. Each round empties each list and lists N units
// into it in a shuffled order, each row at its sorted place as the frame
// places it (host name, then MAC), and times that; then it times the event
// loop taking what the listing left (paints, and the accessibility bridge's
// messages). One JSON line per round and list; round 0 only warms up. Run by
// scripts/bench-a11y.sh with no accessibility bridge, with one and nobody
// listening, and with a listener on the bus.
#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ui/panes.h"
#include "units/list_order.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kDefaultRows = 5000;
constexpr long kDefaultRounds = 5;
constexpr int kSettleMs = 1000;  // for the bridge to learn of the bus's listeners

struct Unit {
  wxString hostName;
  wxString mac;
};

std::vector<Unit> ShuffledUnits(long count) {
  std::vector<Unit> units;
  for (long i = 0; i < count; ++i) {
    units.push_back({wxString::Format("clock-%05ld", i),
                     wxString::Format("00:1A:2B:%02lX:%02lX:%02lX", (i >> 16) & 0xFF,
                                      (i >> 8) & 0xFF, i & 0xFF)});
  }
  std::mt19937 random(1);
  std::shuffle(units.begin(), units.end(), random);
  return units;
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class ListRowsApp : public wxApp {
 public:
  bool OnInit() override {
    if (!wxApp::OnInit()) return false;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "List rows", wxPoint(50, 50), wxSize(800, 600));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_lists = {{"tesk", new MyListControl(frame)},
               {"bare", new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_SORT_ASCENDING |
                                           wxBORDER_SUNKEN)}};
    m_lists[1].list->InsertColumn(MyListControl::kHostNameColumn, "Hostname");
    m_lists[1].list->InsertColumn(MyListControl::kMacColumn, "MAC");
    for (const Listed& listed : m_lists) sizer->Add(listed.list, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    m_units = ShuffledUnits(m_rows);
    m_start.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Run(); });
    m_start.StartOnce(kSettleMs);
    return true;
  }

  void OnInitCmdLine(wxCmdLineParser& parser) override {
    parser.AddOption("", "rows", "units listed per round", wxCMD_LINE_VAL_NUMBER);
    parser.AddOption("", "rounds", "rounds after the warm-up", wxCMD_LINE_VAL_NUMBER);
  }

  bool OnCmdLineParsed(wxCmdLineParser& parser) override {
    parser.Found("rows", &m_rows);
    parser.Found("rounds", &m_rounds);
    return m_rows > 0 && m_rounds > 0;
  }

 private:
  struct Listed {
    const char* name;
    wxListCtrl* list;
  };

  void Run() {
    for (long round = 0; round <= m_rounds; ++round) {
      for (const Listed& listed : m_lists) Round(listed, round);
    }
    ExitMainLoop();
  }

  void Round(const Listed& listed, long round) {
    wxListCtrl* list = listed.list;
    list->DeleteAllItems();
    Drain();
    const Clock::time_point start = Clock::now();
    for (const Unit& unit : m_units) {
      const long row = tesk::SortedRow(
          list->GetItemCount(), [list](long i) { return list->GetItemText(i); }, unit.hostName);
      const long at = list->InsertItem(row, unit.hostName);
      list->SetItem(at, MyListControl::kMacColumn, unit.mac);
    }
    const double listMs = MsSince(start);
    const Clock::time_point drainStart = Clock::now();
    Drain();
    std::printf(
        "{\"list\":\"%s\",\"round\":%ld,\"rows\":%ld,\"listMs\":%.2f,\"usPerRow\":%.2f,"
        "\"drainMs\":%.2f}\n",
        listed.name, round, m_rows, listMs, 1000.0 * listMs / static_cast<double>(m_rows),
        MsSince(drainStart));
    std::fflush(stdout);
  }

  // Everything the event loop has ready, the list's own idle layout too.
  void Drain() {
    for (int pass = 0; pass < 3; ++pass) {
      ProcessPendingEvents();
      while (Pending()) Dispatch();
      ProcessIdle();
    }
  }

  long m_rows = kDefaultRows;
  long m_rounds = kDefaultRounds;
  std::vector<Listed> m_lists;
  std::vector<Unit> m_units;
  wxTimer m_start;
};

}  // namespace

wxIMPLEMENT_APP(ListRowsApp);
