// SPDX-License-Identifier: MIT

// loadbench: Tesk's real frame and listener against a burst of announces.
//
//   loadbench --expect N [--scans K] [--memory] [--close]
//             [--settle-ms S] [--deadline-ms D]
//   loadbench --expect 0 [--settle-ms S] [--close]
//
// It belongs in a network with N simulated units (scripts/bench-perf.sh
// makes one). Round 0 is the discovery the listener sends at start-up; each
// further round is a Scan, as the menu sends it. A round ends once all N
// rows are on screen and nothing has arrived for a moment, or when neither
// an announce nor a new row has come for S ms, or at the deadline. One JSON line per round:
//
//   onScreenMs      from the Scan to the first paint of the list's row area
//                   after the list laid out its last row
//   firstPaintMs    from the Scan to the first row-area paint with N rows
//                   (the list may still be waiting to lay them out then)
//   lastAnnounceMs  from the Scan to the last announce event the frame took
//                   in (it may list it later, in a slice)
//   scanCommandMs   how long the Scan command itself took (clearing the list)
//   longestBusyMs   the longest the GUI thread stayed away from its event
//                   loop during the round
//   statusOk        the status bar reads "Device Count N\t"
//   lossTold        it says beside the count that answers were lost
//   selectionOk     exactly one row is selected, the first unit to arrive
//
// --memory then selects every row in turn, as a click does, and waits for
// that unit's status reply before the next; afterwards it reports the
// resident memory. With N = 0 no units are expected: once the window has
// painted and S ms have passed, the memory of the empty window is reported.
// --close ends by closing the frame as its close button does, after a line
// with the CLOCK_MONOTONIC time of the request (tools/perfbench/launch.cpp
// times the exit from it).
#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "protocol/listener.h"
#include "protocol/screening.h"
#include "tools/loadbench/busy_watch.h"
#include "tools/loadbench/kernel_figures.h"
#include "ui/frame_probe.h"
#include "ui/main_frame.h"
#include "ui/panes.h"

namespace {

using Clock = std::chrono::steady_clock;
using tesk::bench::BusyWatch;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A complete round waits this long without news before it is checked, so
// that what is checked is the state the burst left, not a passing one.
constexpr double kQuietMs = 200;
// How long a selected unit may take to answer its status request.
constexpr double kStatusReplyMs = 2000;
// After the last status reply, before the memory is read: the paints and
// layout that the last selections queued have run by then.
constexpr double kMemorySettleMs = 500;

// JSON text of a short string that may hold a tab.
std::string Quoted(const wxString& text) {
  std::string out = "\"";
  for (const char c : text.utf8_string()) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

int g_result = 0;  // 1 when a round listed fewer rows than expected

}  // namespace

class BenchApp : public wxApp {
 public:
  bool OnInit() override;
  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;

 private:
  enum class Phase { kRounds, kMemory, kMemorySettle, kDone };

  void WatchListWindows();
  void StartRound();
  void EndRound();
  void SelectNextRow();
  void Finish();
  void OnTick(wxTimerEvent& event);
  void OnAnnounce(wxCommandEvent& event);
  void OnStatus(wxCommandEvent& event);
  void OnRowAreaIdle(wxIdleEvent& event);
  void OnRowAreaPaint(wxPaintEvent& event);
  void OnHeaderPaint(wxPaintEvent& event);
  bool AllListed() const {
    return tesk::FrameProbe::UnitList(*m_frame)->GetItemCount() >= m_expected;
  }

  long m_expected = 0;
  long m_scans = 3;
  bool m_memory = false;
  bool m_close = false;
  long m_settleMs = 2000;
  long m_deadlineMs = 60000;

  Phase m_phase = Phase::kRounds;
  long m_round = 0;
  long m_announces = 0;  // handled in this round
  long m_dropsAtStart = 0;
  long m_rowPaints = 0;
  long m_headerPaints = 0;
  bool m_laidOut = false;  // the row area laid out with every row in
  double m_scanCommandMs = -1;
  Clock::time_point m_start;
  Clock::time_point m_lastAnnounce;
  Clock::time_point m_lastNews;  // the last announce or paint
  // Rows go on arriving after the last announce while a burst is listed
  // from the announces that waited: a round has settled only when neither
  // has moved for a while.
  long m_lastRows = 0;
  Clock::time_point m_lastRowChange;
  Clock::time_point m_firstPaint;
  Clock::time_point m_onScreen;
  bool m_hasFirstPaint = false;
  bool m_hasOnScreen = false;

  long m_memoryRow = 0;
  long m_statusReplies = 0;
  long m_missedReplies = 0;
  bool m_awaitingStatus = false;
  Clock::time_point m_statusAsked;

  CMainFrame* m_frame = nullptr;
  wxWindow* m_rowArea = nullptr;
  wxTimer m_timer;
};

void BenchApp::OnInitCmdLine(wxCmdLineParser& parser) {
  wxApp::OnInitCmdLine(parser);
  parser.AddOption("", "expect", "units in the fleet (0: none, the empty window)",
                   wxCMD_LINE_VAL_NUMBER, wxCMD_LINE_OPTION_MANDATORY);
  parser.AddOption("", "scans", "Scans after the start-up discovery", wxCMD_LINE_VAL_NUMBER);
  parser.AddSwitch("", "memory", "select every row in turn, then report the memory");
  parser.AddSwitch("", "close", "end by closing the frame, after printing the time");
  parser.AddOption("", "settle-ms", "a round ends after this long without an announce or a new row",
                   wxCMD_LINE_VAL_NUMBER);
  parser.AddOption("", "deadline-ms", "a round ends after this long at most",
                   wxCMD_LINE_VAL_NUMBER);
}

bool BenchApp::OnCmdLineParsed(wxCmdLineParser& parser) {
  parser.Found("expect", &m_expected);
  parser.Found("scans", &m_scans);
  m_memory = parser.Found("memory");
  m_close = parser.Found("close");
  parser.Found("settle-ms", &m_settleMs);
  parser.Found("deadline-ms", &m_deadlineMs);
  if (m_expected == 0) m_scans = 0;
  return m_expected >= 0 && m_scans >= 0 && wxApp::OnCmdLineParsed(parser);
}

bool BenchApp::OnInit() {
  if (!wxApp::OnInit()) return false;
  std::string error;
  if (!BusyWatch::Install(&error)) {
    std::fprintf(stderr, "loadbench: %s\n", error.c_str());
    return false;
  }
  m_dropsAtStart = tesk::bench::ReceiveBufferErrors();
  m_start = m_lastAnnounce = m_lastNews = Clock::now();
  BusyWatch::Reset();
  m_frame = new CMainFrame("Tesk", wxPoint(50, 50), wxSize(800, 600));
  // Bound dynamically, so they run just before the frame's own handlers.
  m_frame->Bind(wxEVT_MENU, &BenchApp::OnAnnounce, this, tesk::ID_UNIT_ANNOUNCE);
  m_frame->Bind(wxEVT_MENU, &BenchApp::OnStatus, this, tesk::ID_UNIT_STATUS);
  WatchListWindows();
  if (!m_rowArea) {
    std::fprintf(stderr, "loadbench: the list control has no row area among its children\n");
    return false;
  }
  m_frame->Show();
  m_timer.Bind(wxEVT_TIMER, &BenchApp::OnTick, this);
  m_timer.Start(10);
  return true;
}

void BenchApp::WatchListWindows() {
  // The toolkit's own list control draws its rows in a child window (the
  // one it scrolls) and its column header in another. Both are watched, so
  // that a run shows that paints arrive at all; the row area decides.
  MyListControl* list = tesk::FrameProbe::UnitList(*m_frame);
  wxWindow* target = list->GetTargetWindow();
  for (wxWindow* child : list->GetChildren()) {
    if (child == target) {
      m_rowArea = child;
      child->Bind(wxEVT_PAINT, &BenchApp::OnRowAreaPaint, this);
      child->Bind(wxEVT_IDLE, &BenchApp::OnRowAreaIdle, this);
    } else {
      child->Bind(wxEVT_PAINT, &BenchApp::OnHeaderPaint, this);
    }
  }
}

void BenchApp::OnAnnounce(wxCommandEvent& event) {
  ++m_announces;
  m_lastAnnounce = m_lastNews = Clock::now();
  event.Skip();
}

void BenchApp::OnStatus(wxCommandEvent& event) {
  event.Skip();
  if (m_phase != Phase::kMemory || !m_awaitingStatus) return;
  ++m_statusReplies;
  m_awaitingStatus = false;
  // After the frame's own handler has taken the reply.
  CallAfter(&BenchApp::SelectNextRow);
}

void BenchApp::OnRowAreaIdle(wxIdleEvent& event) {
  // The row area lays out newly inserted rows only in its own idle
  // handling, which runs just before this handler. A paint that comes
  // earlier still has the earlier layout (its scroll range short of the
  // rows held), so it does not yet show the end of the burst.
  event.Skip();
  if (m_phase == Phase::kRounds && !m_laidOut && m_expected > 0 && AllListed()) m_laidOut = true;
}

void BenchApp::OnRowAreaPaint(wxPaintEvent& event) {
  event.Skip();
  ++m_rowPaints;
  if (m_phase != Phase::kRounds) return;
  const auto now = Clock::now();
  m_lastNews = now;
  if (m_expected == 0 || !AllListed()) return;
  if (!m_hasFirstPaint) {
    m_hasFirstPaint = true;
    m_firstPaint = now;
  }
  if (m_laidOut && !m_hasOnScreen) {
    m_hasOnScreen = true;
    m_onScreen = now;
  }
}

void BenchApp::OnHeaderPaint(wxPaintEvent& event) {
  event.Skip();
  ++m_headerPaints;
}

void BenchApp::StartRound() {
  m_announces = 0;
  m_rowPaints = m_headerPaints = 0;
  m_hasFirstPaint = m_hasOnScreen = m_laidOut = false;
  m_dropsAtStart = tesk::bench::ReceiveBufferErrors();
  m_start = m_lastAnnounce = m_lastNews = Clock::now();
  BusyWatch::Reset();
  m_frame->ProcessCommand(ID_SCAN);
  m_scanCommandMs = Ms(Clock::now() - m_start);
}

void BenchApp::EndRound() {
  MyListControl* list = tesk::FrameProbe::UnitList(*m_frame);
  const long rows = list->GetItemCount();
  const wxString status = m_frame->GetStatusBar()->GetStatusText(0);
  const bool statusOk = status == wxString::Format("Device Count %ld\t", m_expected);
  // Whether the operator was told that answers were lost.
  const bool lossTold = status.Contains("(answers were lost: Scan again)");
  const int selectedRows = list->GetSelectedItemCount();
  const long selectedRow = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  const auto* first = tesk::FrameProbe::FleetOf(*m_frame).Units().GetFirst();
  const bool selectionOk =
      selectedRows == 1 && selectedRow >= 0 && first &&
      list->GetItemText(selectedRow, MyListControl::kMacColumn) == first->GetData()->MacText();
  auto since = [this](bool set, Clock::time_point t) { return set ? Ms(t - m_start) : -1.0; };
  std::printf(
      "{\"round\":%ld,\"trigger\":\"%s\",\"expected\":%ld,\"listed\":%ld,\"onScreenMs\":%.1f,"
      "\"firstPaintMs\":%.1f,\"lastAnnounceMs\":%.1f,\"scanCommandMs\":%.1f,"
      "\"longestBusyMs\":%.1f,\"polls\":%lu,\"rowPaints\":%ld,\"headerPaints\":%ld,"
      "\"statusText\":%s,\"statusOk\":%d,\"selectedRows\":%d,\"selectionOk\":%d,"
      "\"lossTold\":%d,\"receiveBufferDrops\":%ld,\"grantedReceiveBuffer\":%d}\n",
      m_round, m_round == 0 ? "start-up" : "scan", m_expected, rows,
      since(m_hasOnScreen, m_onScreen), since(m_hasFirstPaint, m_firstPaint),
      since(m_announces > 0, m_lastAnnounce), m_round == 0 ? -1.0 : m_scanCommandMs,
      BusyWatch::LongestMs(), BusyWatch::Polls(), m_rowPaints, m_headerPaints,
      Quoted(status).c_str(), statusOk ? 1 : 0, selectedRows, selectionOk ? 1 : 0, lossTold ? 1 : 0,
      tesk::bench::ReceiveBufferErrors() - m_dropsAtStart,
      tesk::FrameProbe::Listener(*m_frame)
          ? tesk::FrameProbe::Listener(*m_frame)->GrantedReceiveBuffer()
          : 0);
  std::fflush(stdout);
  if (rows != m_expected) g_result = 1;
}

void BenchApp::SelectNextRow() {
  MyListControl* list = tesk::FrameProbe::UnitList(*m_frame);
  if (m_memoryRow >= list->GetItemCount()) {
    m_phase = Phase::kMemorySettle;
    m_lastNews = Clock::now();
    return;
  }
  const long row = m_memoryRow++;
  // Selecting the row already selected raises nothing: clear it first, as
  // the frame's own activation does.
  if (list->GetItemState(row, wxLIST_STATE_SELECTED) != 0) {
    list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
  }
  m_awaitingStatus = true;
  m_statusAsked = Clock::now();
  list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void BenchApp::Finish() {
  m_phase = Phase::kDone;
  m_timer.Stop();
  if (m_close) {
    std::printf("{\"closeRequestedNs\":%lld}\n", tesk::bench::MonotonicNs());
    std::fflush(stdout);
    m_frame->Close();
  } else {
    m_frame->Destroy();
  }
  m_frame = nullptr;
}

void BenchApp::OnTick(wxTimerEvent& WXUNUSED(event)) {
  const auto now = Clock::now();
  switch (m_phase) {
    case Phase::kRounds: {
      const bool late = Ms(now - m_start) >= m_deadlineMs;
      bool over = late;
      if (m_expected == 0) {
        // The empty window: shown, listening, and left alone for a while.
        over = over || (m_rowPaints > 0 && tesk::FrameProbe::Listener(*m_frame) &&
                        tesk::FrameProbe::Listener(*m_frame)->IsListening() &&
                        Ms(now - m_start) >= m_settleMs);
      } else {
        const bool shown = AllListed() && m_hasOnScreen && Ms(now - m_lastNews) >= kQuietMs;
        const long rows = tesk::FrameProbe::UnitList(*m_frame)->GetItemCount();
        if (rows != m_lastRows) {
          m_lastRows = rows;
          m_lastRowChange = now;
        }
        const bool settled = Ms(now - std::max(m_lastAnnounce, m_lastRowChange)) >= m_settleMs;
        over = over || shown || settled;
      }
      if (!over) return;
      if (m_expected == 0) {
        std::printf("{\"memory\":\"empty\",\"rssKb\":%ld,\"rowPaints\":%ld,\"listening\":%d}\n",
                    tesk::bench::ResidentKb(), m_rowPaints,
                    tesk::FrameProbe::Listener(*m_frame) &&
                            tesk::FrameProbe::Listener(*m_frame)->IsListening()
                        ? 1
                        : 0);
        std::fflush(stdout);
        Finish();
        return;
      }
      EndRound();
      if (m_round++ < m_scans) {
        StartRound();
      } else if (m_memory) {
        m_phase = Phase::kMemory;
        SelectNextRow();
      } else {
        Finish();
      }
      return;
    }
    case Phase::kMemory:
      if (m_awaitingStatus && Ms(now - m_statusAsked) >= kStatusReplyMs) {
        ++m_missedReplies;
        m_awaitingStatus = false;
        SelectNextRow();
      }
      return;
    case Phase::kMemorySettle:
      if (Ms(now - m_lastNews) < kMemorySettleMs) return;
      std::printf(
          "{\"memory\":\"loaded\",\"units\":%ld,\"listed\":%d,\"statusReplies\":%ld,"
          "\"missedReplies\":%ld,\"rssKb\":%ld}\n",
          m_expected, tesk::FrameProbe::UnitList(*m_frame)->GetItemCount(), m_statusReplies,
          m_missedReplies, tesk::bench::ResidentKb());
      std::fflush(stdout);
      Finish();
      return;
    case Phase::kDone:
      return;
  }
}

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
  const int code = wxEntry(argc, argv);
  return code != 0 ? code : g_result;
}
