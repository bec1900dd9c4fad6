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
  bool AllListed() const { return frame_->UnitList()->GetItemCount() >= expected_; }

  long expected_ = 0;
  long scans_ = 3;
  bool memory_ = false;
  bool close_ = false;
  long settleMs_ = 2000;
  long deadlineMs_ = 60000;

  Phase phase_ = Phase::kRounds;
  long round_ = 0;
  long announces_ = 0;  // handled in this round
  long dropsAtStart_ = 0;
  long rowPaints_ = 0;
  long headerPaints_ = 0;
  bool laidOut_ = false;  // the row area laid out with every row in
  double scanCommandMs_ = -1;
  Clock::time_point start_;
  Clock::time_point lastAnnounce_;
  Clock::time_point lastNews_;  // the last announce or paint
  // Rows go on arriving after the last announce while a burst is listed
  // from the announces that waited: a round has settled only when neither
  // has moved for a while.
  long lastRows_ = 0;
  Clock::time_point lastRowChange_;
  Clock::time_point firstPaint_;
  Clock::time_point onScreen_;
  bool hasFirstPaint_ = false;
  bool hasOnScreen_ = false;

  long memoryRow_ = 0;
  long statusReplies_ = 0;
  long missedReplies_ = 0;
  bool awaitingStatus_ = false;
  Clock::time_point statusAsked_;

  CMainFrame* frame_ = nullptr;
  wxWindow* rowArea_ = nullptr;
  wxTimer timer_;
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
  parser.Found("expect", &expected_);
  parser.Found("scans", &scans_);
  memory_ = parser.Found("memory");
  close_ = parser.Found("close");
  parser.Found("settle-ms", &settleMs_);
  parser.Found("deadline-ms", &deadlineMs_);
  if (expected_ == 0) scans_ = 0;
  return expected_ >= 0 && scans_ >= 0 && wxApp::OnCmdLineParsed(parser);
}

bool BenchApp::OnInit() {
  if (!wxApp::OnInit()) return false;
  std::string error;
  if (!BusyWatch::Install(&error)) {
    std::fprintf(stderr, "loadbench: %s\n", error.c_str());
    return false;
  }
  dropsAtStart_ = tesk::bench::ReceiveBufferErrors();
  start_ = lastAnnounce_ = lastNews_ = Clock::now();
  BusyWatch::Reset();
  frame_ = new CMainFrame("Tesk", wxPoint(50, 50), wxSize(800, 600), true);
  // Bound dynamically, so they run just before the frame's own handlers.
  frame_->Bind(wxEVT_MENU, &BenchApp::OnAnnounce, this, tesk::ID_UNIT_ANNOUNCE);
  frame_->Bind(wxEVT_MENU, &BenchApp::OnStatus, this, tesk::ID_UNIT_STATUS);
  WatchListWindows();
  if (!rowArea_) {
    std::fprintf(stderr, "loadbench: the list control has no row area among its children\n");
    return false;
  }
  frame_->Show();
  timer_.Bind(wxEVT_TIMER, &BenchApp::OnTick, this);
  timer_.Start(10);
  return true;
}

void BenchApp::WatchListWindows() {
  // The toolkit's own list control draws its rows in a child window (the
  // one it scrolls) and its column header in another. Both are watched, so
  // that a run shows that paints arrive at all; the row area decides.
  MyListControl* list = frame_->UnitList();
  wxWindow* target = list->GetTargetWindow();
  for (wxWindow* child : list->GetChildren()) {
    if (child == target) {
      rowArea_ = child;
      child->Bind(wxEVT_PAINT, &BenchApp::OnRowAreaPaint, this);
      child->Bind(wxEVT_IDLE, &BenchApp::OnRowAreaIdle, this);
    } else {
      child->Bind(wxEVT_PAINT, &BenchApp::OnHeaderPaint, this);
    }
  }
}

void BenchApp::OnAnnounce(wxCommandEvent& event) {
  ++announces_;
  lastAnnounce_ = lastNews_ = Clock::now();
  event.Skip();
}

void BenchApp::OnStatus(wxCommandEvent& event) {
  event.Skip();
  if (phase_ != Phase::kMemory || !awaitingStatus_) return;
  ++statusReplies_;
  awaitingStatus_ = false;
  // After the frame's own handler has taken the reply.
  CallAfter(&BenchApp::SelectNextRow);
}

void BenchApp::OnRowAreaIdle(wxIdleEvent& event) {
  // The row area lays out newly inserted rows only in its own idle
  // handling, which runs just before this handler. A paint that comes
  // earlier still has the earlier layout (its scroll range short of the
  // rows held), so it does not yet show the end of the burst.
  event.Skip();
  if (phase_ == Phase::kRounds && !laidOut_ && expected_ > 0 && AllListed()) laidOut_ = true;
}

void BenchApp::OnRowAreaPaint(wxPaintEvent& event) {
  event.Skip();
  ++rowPaints_;
  if (phase_ != Phase::kRounds) return;
  const auto now = Clock::now();
  lastNews_ = now;
  if (expected_ == 0 || !AllListed()) return;
  if (!hasFirstPaint_) {
    hasFirstPaint_ = true;
    firstPaint_ = now;
  }
  if (laidOut_ && !hasOnScreen_) {
    hasOnScreen_ = true;
    onScreen_ = now;
  }
}

void BenchApp::OnHeaderPaint(wxPaintEvent& event) {
  event.Skip();
  ++headerPaints_;
}

void BenchApp::StartRound() {
  announces_ = 0;
  rowPaints_ = headerPaints_ = 0;
  hasFirstPaint_ = hasOnScreen_ = laidOut_ = false;
  dropsAtStart_ = tesk::bench::ReceiveBufferErrors();
  start_ = lastAnnounce_ = lastNews_ = Clock::now();
  BusyWatch::Reset();
  frame_->ProcessCommand(ID_SCAN);
  scanCommandMs_ = Ms(Clock::now() - start_);
}

void BenchApp::EndRound() {
  MyListControl* list = frame_->UnitList();
  const long rows = list->GetItemCount();
  const wxString status = frame_->GetStatusBar()->GetStatusText(0);
  const bool statusOk = status == wxString::Format("Device Count %ld\t", expected_);
  const int selectedRows = list->GetSelectedItemCount();
  const long selectedRow = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  const auto* first = frame_->Units().GetFirst();
  const bool selectionOk =
      selectedRows == 1 && selectedRow >= 0 && first &&
      list->GetItemText(selectedRow, MyListControl::kMacColumn) == first->GetData()->MacText();
  auto since = [this](bool set, Clock::time_point t) { return set ? Ms(t - start_) : -1.0; };
  std::printf(
      "{\"round\":%ld,\"trigger\":\"%s\",\"expected\":%ld,\"listed\":%ld,\"onScreenMs\":%.1f,"
      "\"firstPaintMs\":%.1f,\"lastAnnounceMs\":%.1f,\"scanCommandMs\":%.1f,"
      "\"longestBusyMs\":%.1f,\"polls\":%lu,\"rowPaints\":%ld,\"headerPaints\":%ld,"
      "\"statusText\":%s,\"statusOk\":%d,\"selectedRows\":%d,\"selectionOk\":%d,"
      "\"receiveBufferDrops\":%ld,\"grantedReceiveBuffer\":%d}\n",
      round_, round_ == 0 ? "start-up" : "scan", expected_, rows, since(hasOnScreen_, onScreen_),
      since(hasFirstPaint_, firstPaint_), since(announces_ > 0, lastAnnounce_),
      round_ == 0 ? -1.0 : scanCommandMs_, BusyWatch::LongestMs(), BusyWatch::Polls(), rowPaints_,
      headerPaints_, Quoted(status).c_str(), statusOk ? 1 : 0, selectedRows, selectionOk ? 1 : 0,
      tesk::bench::ReceiveBufferErrors() - dropsAtStart_,
      frame_->Listener() ? frame_->Listener()->GrantedReceiveBuffer() : 0);
  std::fflush(stdout);
  if (rows != expected_) g_result = 1;
}

void BenchApp::SelectNextRow() {
  MyListControl* list = frame_->UnitList();
  if (memoryRow_ >= list->GetItemCount()) {
    phase_ = Phase::kMemorySettle;
    lastNews_ = Clock::now();
    return;
  }
  const long row = memoryRow_++;
  // Selecting the row already selected raises nothing: clear it first, as
  // the frame's own activation does.
  if (list->GetItemState(row, wxLIST_STATE_SELECTED) != 0) {
    list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
  }
  awaitingStatus_ = true;
  statusAsked_ = Clock::now();
  list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void BenchApp::Finish() {
  phase_ = Phase::kDone;
  timer_.Stop();
  if (close_) {
    std::printf("{\"closeRequestedNs\":%lld}\n", tesk::bench::MonotonicNs());
    std::fflush(stdout);
    frame_->Close();
  } else {
    frame_->Destroy();
  }
  frame_ = nullptr;
}

void BenchApp::OnTick(wxTimerEvent& WXUNUSED(event)) {
  const auto now = Clock::now();
  switch (phase_) {
    case Phase::kRounds: {
      const bool late = Ms(now - start_) >= deadlineMs_;
      bool over = late;
      if (expected_ == 0) {
        // The empty window: shown, listening, and left alone for a while.
        over = over || (rowPaints_ > 0 && frame_->Listener() && frame_->Listener()->IsListening() &&
                        Ms(now - start_) >= settleMs_);
      } else {
        const bool shown = AllListed() && hasOnScreen_ && Ms(now - lastNews_) >= kQuietMs;
        const long rows = frame_->UnitList()->GetItemCount();
        if (rows != lastRows_) {
          lastRows_ = rows;
          lastRowChange_ = now;
        }
        const bool settled = Ms(now - std::max(lastAnnounce_, lastRowChange_)) >= settleMs_;
        over = over || shown || settled;
      }
      if (!over) return;
      if (expected_ == 0) {
        std::printf("{\"memory\":\"empty\",\"rssKb\":%ld,\"rowPaints\":%ld,\"listening\":%d}\n",
                    tesk::bench::ResidentKb(), rowPaints_,
                    frame_->Listener() && frame_->Listener()->IsListening() ? 1 : 0);
        std::fflush(stdout);
        Finish();
        return;
      }
      EndRound();
      if (round_++ < scans_) {
        StartRound();
      } else if (memory_) {
        phase_ = Phase::kMemory;
        SelectNextRow();
      } else {
        Finish();
      }
      return;
    }
    case Phase::kMemory:
      if (awaitingStatus_ && Ms(now - statusAsked_) >= kStatusReplyMs) {
        ++missedReplies_;
        awaitingStatus_ = false;
        SelectNextRow();
      }
      return;
    case Phase::kMemorySettle:
      if (Ms(now - lastNews_) < kMemorySettleMs) return;
      std::printf(
          "{\"memory\":\"loaded\",\"units\":%ld,\"listed\":%d,\"statusReplies\":%ld,"
          "\"missedReplies\":%ld,\"rssKb\":%ld}\n",
          expected_, frame_->UnitList()->GetItemCount(), statusReplies_, missedReplies_,
          tesk::bench::ResidentKb());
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
