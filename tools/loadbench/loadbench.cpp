// loadbench: how many units Tesk lists, and how fast, when a fleet answers a
// discovery all at once.
//
//   loadbench --expect N [--rounds R] [--settle-ms S] [--deadline-ms D]
//
// Runs the real frame with its real listener (so it belongs in a network
// with simulated units: scripts/bench-load.sh makes one). The first round is
// the start-up discovery that the listener sends; each further round is a
// Scan. A round ends when N rows are listed, or when no announce has arrived
// for S ms, or at the deadline. One JSON line per round on standard output:
// rows listed, milliseconds from the discovery to the last row, and the
// datagrams the kernel dropped for want of buffer room meanwhile.
#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "protocol/listener.h"
#include "protocol/screening.h"
#include "ui/main_frame.h"
#include "ui/panes.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Udp RcvbufErrors of this network namespace.
long ReceiveBufferErrors() {
  std::ifstream snmp("/proc/net/snmp");
  std::string names, values;
  while (std::getline(snmp, names) && std::getline(snmp, values)) {
    if (names.rfind("Udp:", 0) != 0) continue;
    std::istringstream n(names), v(values);
    std::string name, value;
    while (n >> name && v >> value) {
      if (name == "RcvbufErrors") return std::stol(value);
    }
  }
  return -1;
}

class BenchApp : public wxApp {
 public:
  bool OnInit() override;
  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;

 private:
  void StartRound();
  void OnTick(wxTimerEvent& event);
  void OnAnnounce(wxCommandEvent& event);

  long expected_ = 0;
  long rounds_ = 3;
  long settleMs_ = 2000;
  long deadlineMs_ = 60000;
  long round_ = 0;
  long announces_ = 0;  // handled in this round
  long dropsAtStart_ = 0;
  Clock::time_point start_;
  Clock::time_point lastAnnounce_;
  CMainFrame* frame_ = nullptr;
  wxTimer timer_;
};

int g_result = 0;  // 1 when a round listed fewer rows than expected

void BenchApp::OnInitCmdLine(wxCmdLineParser& parser) {
  wxApp::OnInitCmdLine(parser);
  parser.AddOption("", "expect", "units in the fleet", wxCMD_LINE_VAL_NUMBER,
                   wxCMD_LINE_OPTION_MANDATORY);
  parser.AddOption("", "rounds", "discoveries, the start-up one included", wxCMD_LINE_VAL_NUMBER);
  parser.AddOption("", "settle-ms", "a round ends after this long without an announce",
                   wxCMD_LINE_VAL_NUMBER);
  parser.AddOption("", "deadline-ms", "a round ends after this long at most",
                   wxCMD_LINE_VAL_NUMBER);
}

bool BenchApp::OnCmdLineParsed(wxCmdLineParser& parser) {
  parser.Found("expect", &expected_);
  parser.Found("rounds", &rounds_);
  parser.Found("settle-ms", &settleMs_);
  parser.Found("deadline-ms", &deadlineMs_);
  return expected_ > 0 && rounds_ > 0 && wxApp::OnCmdLineParsed(parser);
}

bool BenchApp::OnInit() {
  if (!wxApp::OnInit()) return false;
  dropsAtStart_ = ReceiveBufferErrors();
  start_ = lastAnnounce_ = Clock::now();
  frame_ = new CMainFrame("Tesk", wxPoint(50, 50), wxSize(800, 600), true);
  // Bound dynamically, so it runs just before the frame's own handler.
  frame_->Bind(wxEVT_MENU, &BenchApp::OnAnnounce, this, tesk::ID_UNIT_ANNOUNCE);
  frame_->Show();
  timer_.Bind(wxEVT_TIMER, &BenchApp::OnTick, this);
  timer_.Start(10);
  return true;
}

void BenchApp::OnAnnounce(wxCommandEvent& event) {
  ++announces_;
  lastAnnounce_ = Clock::now();
  event.Skip();
}

void BenchApp::StartRound() {
  announces_ = 0;
  dropsAtStart_ = ReceiveBufferErrors();
  start_ = lastAnnounce_ = Clock::now();
  frame_->ProcessCommand(ID_SCAN);
}

void BenchApp::OnTick(wxTimerEvent& WXUNUSED(event)) {
  const auto now = Clock::now();
  const long rows = frame_->UnitList()->GetItemCount();
  const bool complete = rows >= expected_;
  const bool settled = Ms(now - lastAnnounce_) >= settleMs_;
  const bool late = Ms(now - start_) >= deadlineMs_;
  if (!complete && !settled && !late) return;

  const double lastRowMs = announces_ > 0 ? Ms(lastAnnounce_ - start_) : -1;
  std::printf(
      "{\"round\":%ld,\"trigger\":\"%s\",\"expected\":%ld,\"listed\":%ld,\"lastRowMs\":%.1f,"
      "\"receiveBufferDrops\":%ld,\"grantedReceiveBuffer\":%d}\n",
      round_, round_ == 0 ? "start-up" : "scan", expected_, rows, lastRowMs,
      ReceiveBufferErrors() - dropsAtStart_, frame_->Listener()->GrantedReceiveBuffer());
  std::fflush(stdout);
  if (rows != expected_) g_result = 1;
  if (++round_ < rounds_) {
    StartRound();
    return;
  }
  timer_.Stop();
  frame_->Destroy();
  frame_ = nullptr;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
  const int code = wxEntry(argc, argv);
  return code != 0 ? code : g_result;
}
