// SPDX-License-Identifier: MIT

// bare_list: the floor for a burst of announces shown in the toolkit's own
// list, with nothing else.
//
//   tesk_bare_list --expect N [--feed row|batch|frozen] [--rounds R]
//                  [--settle-ms S] [--deadline-ms D]
//
// A frame holding one report list with Tesk's two columns, and a thread
// that receives on the unit port as the listener does (the same receive
// buffer request) and hands the announces to the GUI thread. There the host
// name and MAC texts are made by the same routines as Tesk's, and each row
// goes in at its sorted place as Tesk's list places it. No record is kept,
// nothing is selected, no count is shown, the work is never sliced. Each
// round clears the list, broadcasts the discovery by the same send routine,
// and ends once all N rows are on screen (timed the way tools/loadbench
// times Tesk) and nothing has arrived for a moment. Round 0 only warms up,
// as Tesk's start-up round does; one JSON line per round.
//
// How the rows are fed to the list:
//   row     one event per announce, one row per event: the naive floor.
//   batch   the thread takes what waits a batch at a time (recvmmsg) and
//           adds it to one queue; an event is posted only when the queue
//           was empty, and the GUI thread takes the whole queue per event,
//           so a burst is a few events of many rows, and the list lays out
//           once per batch, in its idle handling after the batch.
//   frozen  as batch, with the list frozen while a batch goes in, so that
//           no insertion refreshes the row area.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/batch_receive.h"
#include "protocol/messages.h"
#include "protocol/narrow_text.h"
#include "protocol/transport.h"
#include "protocol/unit_port.h"
#include "tools/loadbench/kernel_figures.h"
#include "tools/perfbench/unit_port.h"
#include "units/format.h"
#include "units/list_order.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr double kQuietMs = 200;
// Tesk's column widths (ui/panes.cpp).
constexpr int kHostNameWidth = 200;
constexpr int kMacWidth = 150;

wxDEFINE_EVENT(EVT_ANNOUNCE, wxThreadEvent);
wxDEFINE_EVENT(EVT_BATCH, wxThreadEvent);

enum class Feed { kRow, kBatch, kFrozen };

int g_result = 0;  // 1 when a round listed fewer rows than expected

// Receives on the unit port until stopped: one event per announce, or in
// batches into a queue that the GUI thread takes whole.
class Receiver {
 public:
  Receiver(wxEvtHandler* destination, bool batched)
      : m_destination(destination), m_batched(batched) {}
  ~Receiver() {
    m_stopping.store(true);
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) ::close(m_fd);
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  bool Start() {
    tesk::UnitPort port = tesk::OpenUnitPort();
    if (port.error != tesk::PortError::kNone) return false;
    m_granted = port.grantedBuffer;
    m_fd = port.socket.Release();
    m_thread = std::thread([this] { Run(); });
    return true;
  }

  int Granted() const { return m_granted; }

  // Everything queued since the last call, in arrival order.
  std::vector<Bytes> TakeQueued() {
    std::vector<Bytes> taken;
    const std::lock_guard<std::mutex> lock(m_mutex);
    taken.swap(m_queued);
    return taken;
  }

 private:
  void Run() {
    if (m_batched) {
      RunBatched();
      return;
    }
    std::array<std::uint8_t, tesk::kReceiveBufferSize> buffer;
    pollfd p{m_fd, POLLIN, 0};
    while (!m_stopping.load()) {
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (n < 0 || !tesk::bench::IsAnnounce(buffer.data(), n)) continue;
      auto* event = new wxThreadEvent(EVT_ANNOUNCE);
      event->SetPayload(Bytes(buffer.data(), buffer.data() + n));
      wxQueueEvent(m_destination, event);
    }
  }

  void RunBatched() {
    tesk::BatchReceiver receiver;
    pollfd p{m_fd, POLLIN, 0};
    std::vector<Bytes> taken;
    while (!m_stopping.load()) {
      if (::poll(&p, 1, 100) <= 0) continue;
      // Everything waiting, before the GUI thread is told.
      for (;;) {
        const int n = receiver.TakeWaiting(
            m_fd, [&taken](const std::uint8_t* data, std::size_t length, std::uint32_t) {
              if (tesk::bench::IsAnnounce(data, static_cast<ssize_t>(length))) {
                taken.emplace_back(data, data + length);
              }
            });
        if (n < static_cast<int>(tesk::BatchReceiver::kBatch)) break;
      }
      if (taken.empty()) continue;
      bool wasEmpty = false;
      {
        const std::lock_guard<std::mutex> lock(m_mutex);
        wasEmpty = m_queued.empty();
        if (wasEmpty) {
          m_queued.swap(taken);
        } else {
          m_queued.insert(m_queued.end(), std::make_move_iterator(taken.begin()),
                          std::make_move_iterator(taken.end()));
        }
      }
      taken.clear();
      // One event wakes the GUI thread for the whole queue.
      if (wasEmpty) wxQueueEvent(m_destination, new wxThreadEvent(EVT_BATCH));
    }
  }

  wxEvtHandler* m_destination;
  bool m_batched;
  std::mutex m_mutex;
  std::vector<Bytes> m_queued;  // batched: taken but not yet listed
  int m_fd = -1;
  int m_granted = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_thread;
};

}  // namespace

class BareListApp : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;
  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;

 private:
  void StartRound();
  void EndRound();
  void OnAnnounce(wxThreadEvent& event);
  void OnBatch(wxThreadEvent& event);
  void InsertRow(const Bytes& bytes);
  void OnRowAreaIdle(wxIdleEvent& event);
  void OnRowAreaPaint(wxPaintEvent& event);
  void OnTick(wxTimerEvent& event);
  bool AllListed() const { return m_list->GetItemCount() >= m_expected; }

  long m_expected = 0;
  Feed m_feed = Feed::kRow;
  wxString m_feedName = "row";
  long m_rounds = 7;
  long m_settleMs = 2000;
  long m_deadlineMs = 60000;

  long m_round = 0;
  long m_announces = 0;
  long m_batches = 0;
  long m_dropsAtStart = 0;
  bool m_laidOut = false;
  bool m_hasOnScreen = false;
  Clock::time_point m_start;
  Clock::time_point m_onScreen;
  Clock::time_point m_lastNews;

  wxFrame* m_frame = nullptr;
  wxListCtrl* m_list = nullptr;
  std::unique_ptr<Receiver> m_receiver;
  wxTimer m_timer;
};

void BareListApp::OnInitCmdLine(wxCmdLineParser& parser) {
  wxApp::OnInitCmdLine(parser);
  parser.AddOption("", "expect", "units in the fleet", wxCMD_LINE_VAL_NUMBER,
                   wxCMD_LINE_OPTION_MANDATORY);
  parser.AddOption("", "feed", "row (one event per announce), batch or frozen");
  parser.AddOption("", "rounds", "rounds after the warm-up one", wxCMD_LINE_VAL_NUMBER);
  parser.AddOption("", "settle-ms", "a round ends after this long without an announce",
                   wxCMD_LINE_VAL_NUMBER);
  parser.AddOption("", "deadline-ms", "a round ends after this long at most",
                   wxCMD_LINE_VAL_NUMBER);
}

bool BareListApp::OnCmdLineParsed(wxCmdLineParser& parser) {
  parser.Found("expect", &m_expected);
  parser.Found("rounds", &m_rounds);
  parser.Found("settle-ms", &m_settleMs);
  parser.Found("deadline-ms", &m_deadlineMs);
  if (parser.Found("feed", &m_feedName)) {
    if (m_feedName == "row") {
      m_feed = Feed::kRow;
    } else if (m_feedName == "batch") {
      m_feed = Feed::kBatch;
    } else if (m_feedName == "frozen") {
      m_feed = Feed::kFrozen;
    } else {
      std::fprintf(stderr, "tesk_bare_list: --feed is row, batch or frozen, not \"%s\"\n",
                   static_cast<const char*>(m_feedName.utf8_str()));
      return false;
    }
  }
  return m_expected > 0 && m_rounds >= 0 && wxApp::OnCmdLineParsed(parser);
}

bool BareListApp::OnInit() {
  if (!wxApp::OnInit()) return false;
  m_frame = new wxFrame(nullptr, wxID_ANY, "Bare list", wxPoint(50, 50), wxSize(800, 600));
  m_list = new wxListCtrl(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
  m_list->InsertColumn(0, "Hostname", wxLIST_FORMAT_LEFT, kHostNameWidth);
  m_list->InsertColumn(1, "MAC", wxLIST_FORMAT_LEFT, kMacWidth);
  // The row area is the list's scroll target; the header is its other child.
  wxWindow* rowArea = m_list->GetTargetWindow();
  if (!rowArea || rowArea == m_list) {
    std::fprintf(stderr, "tesk_bare_list: the list control has no row area of its own\n");
    return false;
  }
  rowArea->Bind(wxEVT_PAINT, &BareListApp::OnRowAreaPaint, this);
  rowArea->Bind(wxEVT_IDLE, &BareListApp::OnRowAreaIdle, this);
  Bind(EVT_ANNOUNCE, &BareListApp::OnAnnounce, this);
  Bind(EVT_BATCH, &BareListApp::OnBatch, this);
  m_frame->Show();

  m_receiver = std::make_unique<Receiver>(this, m_feed != Feed::kRow);
  if (!m_receiver->Start()) {
    std::perror("tesk_bare_list: the unit port");
    return false;
  }
  m_timer.Bind(wxEVT_TIMER, &BareListApp::OnTick, this);
  m_timer.Start(10);
  StartRound();
  return true;
}

int BareListApp::OnExit() {
  m_receiver.reset();
  return wxApp::OnExit();
}

void BareListApp::OnAnnounce(wxThreadEvent& event) {
  ++m_batches;
  InsertRow(event.GetPayload<Bytes>());
  m_lastNews = Clock::now();
}

void BareListApp::OnBatch(wxThreadEvent& WXUNUSED(event)) {
  const std::vector<Bytes> batch = m_receiver->TakeQueued();
  if (batch.empty()) return;
  ++m_batches;
  if (m_feed == Feed::kFrozen) m_list->Freeze();
  for (const Bytes& bytes : batch) InsertRow(bytes);
  if (m_feed == Feed::kFrozen) m_list->Thaw();
  m_lastNews = Clock::now();
}

void BareListApp::InsertRow(const Bytes& bytes) {
  const wxString host =
      tesk::DecodeHostName(bytes.data() + tesk::announce::kHostName, tesk::announce::kHostNameSize);
  const long row = tesk::SortedRow(
      m_list->GetItemCount(), [this](long i) { return m_list->GetItemText(i, 0); }, host);
  m_list->InsertItem(row, host);
  m_list->SetItem(row, 1, tesk::FormatMac(bytes.data() + tesk::announce::kMac));
  ++m_announces;
}

void BareListApp::OnRowAreaIdle(wxIdleEvent& event) {
  // As in loadbench: the rows inserted are laid out in the row area's own
  // idle handling, which runs just before this handler.
  event.Skip();
  if (!m_laidOut && AllListed()) m_laidOut = true;
}

void BareListApp::OnRowAreaPaint(wxPaintEvent& event) {
  event.Skip();
  const auto now = Clock::now();
  m_lastNews = now;
  if (m_laidOut && !m_hasOnScreen && AllListed()) {
    m_hasOnScreen = true;
    m_onScreen = now;
  }
}

void BareListApp::StartRound() {
  m_announces = m_batches = 0;
  m_laidOut = m_hasOnScreen = false;
  m_dropsAtStart = tesk::bench::ReceiveBufferErrors();
  m_start = m_lastNews = Clock::now();
  m_list->DeleteAllItems();
  tesk::SendDiscovery();
}

void BareListApp::EndRound() {
  const long rows = m_list->GetItemCount();
  std::printf(
      "{\"round\":%ld,\"trigger\":\"%s\",\"feed\":\"%s\",\"expected\":%ld,\"listed\":%ld,"
      "\"onScreenMs\":%.1f,\"announces\":%ld,\"batches\":%ld,\"receiveBufferDrops\":%ld,"
      "\"grantedReceiveBuffer\":%d}\n",
      m_round, m_round == 0 ? "warm-up" : "scan", static_cast<const char*>(m_feedName.utf8_str()),
      m_expected, rows, m_hasOnScreen ? Ms(m_onScreen - m_start) : -1.0, m_announces, m_batches,
      tesk::bench::ReceiveBufferErrors() - m_dropsAtStart, m_receiver->Granted());
  std::fflush(stdout);
  if (rows != m_expected) g_result = 1;
}

void BareListApp::OnTick(wxTimerEvent& WXUNUSED(event)) {
  const auto now = Clock::now();
  const bool shown = m_hasOnScreen && Ms(now - m_lastNews) >= kQuietMs;
  const bool settled = Ms(now - m_lastNews) >= m_settleMs;
  if (!shown && !settled && Ms(now - m_start) < m_deadlineMs) return;
  EndRound();
  if (m_round++ < m_rounds) {
    StartRound();
    return;
  }
  m_timer.Stop();
  m_frame->Destroy();
}

wxIMPLEMENT_APP_NO_MAIN(BareListApp);

int main(int argc, char** argv) {
  const int code = wxEntry(argc, argv);
  return code != 0 ? code : g_result;
}
