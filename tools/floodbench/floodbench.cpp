// SPDX-License-Identifier: MIT

// Floods the tool's listener with junk and checks that nothing is lost.
//
// The main window runs here with its real listener, in the network namespace
// this program was started in. Two threads move into the units' namespace
// (--units-netns): one plays a unit that answers status requests, the other
// sends junk to the tool as fast as it can for --seconds, with a valid
// announce of a new unit every --announce-every datagrams. Half-way through,
// the unit is selected again, so that the tool asks it for its status in the
// middle of the flood. Afterwards it reports the rate, the event loop's
// longest stall, the status round trip, every announce listed or not, the
// datagrams the system dropped, and the memory before and after.
//
// Run by scripts/bench-flood.sh, in the namespaces of scripts/netns.sh.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/listener.h"
#include "protocol/messages.h"
#include "tools/unitwire/unit_blocks.h"
#include "ui/frame_probe.h"
#include "ui/main_frame.h"
#include "ui/panes.h"
#include "units/format.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace tesk;
using namespace tesk::unitwire;

struct Options {
  double seconds = 10;
  std::string unitsNetns;
  std::uint32_t appAddress = 0;   // where the tool listens
  std::uint32_t unitAddress = 0;  // the unit that answers status requests
  std::size_t announceEvery = 20000;
};
Options g_options;
int g_exitCode = 1;  // the verdict, set when the run finishes

long ReadKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  }
  return -1;
}

// Udp RcvbufErrors of this namespace: datagrams the system dropped because
// the listener's receive buffer was full.
long ReceiveBufferErrors() {
  std::ifstream in("/proc/net/snmp");
  std::string names, values, line;
  while (std::getline(in, line)) {
    if (line.rfind("Udp:", 0) != 0) continue;
    if (names.empty()) {
      names = line;
    } else {
      values = line;
      break;
    }
  }
  std::istringstream n(names), v(values);
  std::string name, value;
  while (n >> name && v >> value) {
    if (name == "RcvbufErrors") return std::stol(value);
  }
  return -1;
}

bool EnterUnitsNetwork() {
  const int fd = ::open(g_options.unitsNetns.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::setns(fd, CLONE_NEWNET) == 0;
  ::close(fd);
  return ok;
}

sockaddr_in To(std::uint32_t address) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kUnitPort);
  to.sin_addr.s_addr = address;
  return to;
}

Bytes AnnounceOf(std::uint32_t serial) {
  AnnounceFields f;
  f.mac = {0x02,
           0x00,
           static_cast<std::uint8_t>(serial >> 24),
           static_cast<std::uint8_t>(serial >> 16),
           static_cast<std::uint8_t>(serial >> 8),
           static_cast<std::uint8_t>(serial)};
  f.hostName = "flood-" + std::to_string(serial);
  f.address = g_options.unitAddress;
  return AnnounceBytes(f);
}

// Datagrams that the listener must drop: every accepted type one byte short
// and one byte long, then random sizes 0-1600 with types half from the
// catalogue and half at random.
std::vector<Bytes> Junk(std::size_t count) {
  struct Shape {
    std::uint16_t type;
    std::size_t length;
  };
  const Shape accepted[] = {{MSG_ANNOUNCE, 76},
                            {MSG_ANNOUNCE, 84},
                            {MSG_STATUS, 392},
                            {MSG_ZONE_TABLE, 604},
                            {MSG_ZONE_TABLE_LONG, 1052}};
  auto acceptedShape = [&](std::uint16_t type, std::size_t length) {
    for (const Shape& s : accepted) {
      if (s.type == type && s.length == length) return true;
    }
    return false;
  };
  std::vector<Bytes> junk;
  for (const Shape& s : accepted) {
    for (const std::size_t length : {s.length - 1, s.length + 1}) {
      if (acceptedShape(s.type, length)) continue;  // 76 + 8 is the other announce
      Bytes b(length, 0x33);
      WriteU16(b.data(), s.type);
      junk.push_back(b);
    }
  }
  const std::uint16_t catalogue[] = {1, 3, 5, 49, 50, 55, 65, 66, 67, 68, 71, 72, 102, 119};
  std::mt19937 random(7);
  while (junk.size() < count) {
    const std::size_t length = random() % 1601;
    const std::uint16_t type =
        random() % 2 ? catalogue[random() % 14] : static_cast<std::uint16_t>(random());
    if (acceptedShape(type, length)) continue;
    Bytes b(length);
    for (auto& byte : b) byte = static_cast<std::uint8_t>(random());
    if (length >= 2) WriteU16(b.data(), type);
    junk.push_back(b);
  }
  return junk;
}

struct FloodResult {
  std::atomic<bool> running{false};
  std::atomic<bool> done{false};
  std::uint64_t sent = 0;
  std::uint64_t bytes = 0;
  std::uint64_t failed = 0;  // sends the system refused (its own queue full)
  std::vector<std::uint32_t> announced;
  double seconds = 0;
  bool ok = true;
};

void Flood(FloodResult* result) {
  if (!EnterUnitsNetwork()) {
    std::fprintf(stderr, "floodbench: cannot enter %s\n", g_options.unitsNetns.c_str());
    result->ok = false;
    result->done = true;
    return;
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  const sockaddr_in to = To(g_options.appAddress);
  const std::vector<Bytes> junk = Junk(4096);
  std::uint32_t serial = 1000;
  result->running = true;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(g_options.seconds);
  std::size_t i = 0;
  while (true) {
    if ((i & 255) == 0 && Clock::now() >= end) break;
    const Bytes* d = &junk[i % junk.size()];
    Bytes announce;
    if (i % g_options.announceEvery == g_options.announceEvery / 2) {
      announce = AnnounceOf(serial);
      d = &announce;
    }
    const ssize_t n =
        ::sendto(fd, d->data(), d->size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n < 0) {
      ++result->failed;
    } else {
      ++result->sent;
      result->bytes += d->size();
      if (!announce.empty()) result->announced.push_back(serial++);
    }
    ++i;
  }
  result->seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ::close(fd);
  result->running = false;
  result->done = true;
}

// The unit the tool selects: answers every status request with a reply
// whose synchronisation source changes each time (GPS, then Aspen, ...).
struct UnitResult {
  std::atomic<bool> ready{false};
  std::atomic<bool> stop{false};
  std::atomic<int> requests{0};
};

void PlayUnit(UnitResult* result) {
  if (!EnterUnitsNetwork()) return;
  const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in local = To(g_options.unitAddress);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    std::perror("floodbench: binding the unit");
    return;
  }
  // The warm-up announce that makes this the first, selected unit.
  const Bytes first = AnnounceOf(1);
  const sockaddr_in app = To(g_options.appAddress);
  ::sendto(fd, first.data(), first.size(), 0, reinterpret_cast<const sockaddr*>(&app), sizeof app);
  result->ready = true;
  std::uint8_t buffer[2048];
  pollfd p{fd, POLLIN, 0};
  while (!result->stop) {
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n != static_cast<ssize_t>(kShortCommandSize) || ReadU16(buffer) != MSG_GET_STATUS) continue;
    const int k = result->requests.fetch_add(1);
    StatusFields s;
    s.syncSource = k % 2 == 0 ? 2 : 3;  // "GPS", then "Aspen"
    const Bytes reply = StatusBytes(s);
    ::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&app),
             sizeof app);
  }
  ::close(fd);
}

}  // namespace

class FloodBenchApp : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;
  // The program's exit code is the verdict, not the event loop's.
  int OnRun() override {
    const int rc = wxApp::OnRun();
    return rc != 0 ? rc : g_exitCode;
  }

 private:
  void OnTick(wxTimerEvent& event);
  void Finish(bool ok);
  bool DetailShows(const char* text) const {
    return tesk::FrameProbe::DetailPane(*m_frame)->GetValue().Find(text) != wxNOT_FOUND;
  }

  enum class Phase { kListening, kWarmUp, kFlood, kDrain };
  Phase m_phase = Phase::kListening;
  CMainFrame* m_frame = nullptr;
  wxTimer m_timer;
  Clock::time_point m_phaseStart;
  Clock::time_point m_lastTick;
  double m_longestStallMs = 0;
  bool m_reselected = false;
  Clock::time_point m_reselectedAt;
  double m_statusRoundTripMs = -1;
  bool m_statusDuringFlood = false;
  long m_rssBefore = 0;
  long m_dropsBefore = 0;
  FloodResult m_flood;
  UnitResult m_unit;
  std::thread m_floodThread;
  std::thread m_unitThread;
};

bool FloodBenchApp::OnInit() {
  for (int i = 1; i < argc; ++i) {
    const wxString a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--units-netns" && more) {
      g_options.unitsNetns = argv[++i].utf8_string();
    } else if (a == "--seconds" && more) {
      g_options.seconds = std::stod(argv[++i].utf8_string());
    } else if ((a == "--app-address" || a == "--unit-address") && more) {
      in_addr parsed{};
      if (::inet_pton(AF_INET, argv[++i].utf8_string().c_str(), &parsed) != 1) return false;
      (a == "--app-address" ? g_options.appAddress : g_options.unitAddress) = parsed.s_addr;
    } else if (a == "--announce-every" && more) {
      g_options.announceEvery = std::max<std::size_t>(2, std::stoul(argv[++i].utf8_string()));
    } else {
      std::fprintf(stderr,
                   "usage: floodbench --units-netns PATH [--seconds S] [--announce-every N]\n");
      return false;
    }
  }
  if (g_options.unitsNetns.empty() || g_options.appAddress == 0 || g_options.unitAddress == 0) {
    std::fprintf(stderr,
                 "floodbench: --units-netns, --app-address and --unit-address are needed\n");
    return false;
  }
  m_frame = new CMainFrame("Tesk", wxPoint(50, 50), wxSize(800, 600));
  m_frame->Show(true);
  SetTopWindow(m_frame);
  m_timer.Bind(wxEVT_TIMER, &FloodBenchApp::OnTick, this);
  m_timer.Start(10);
  m_phaseStart = m_lastTick = Clock::now();
  return true;
}

int FloodBenchApp::OnExit() {
  m_unit.stop = true;
  if (m_unitThread.joinable()) m_unitThread.join();
  if (m_floodThread.joinable()) m_floodThread.join();
  return 0;
}

void FloodBenchApp::OnTick(wxTimerEvent& WXUNUSED(event)) {
  const auto now = Clock::now();
  const double sincePhase = std::chrono::duration<double>(now - m_phaseStart).count();
  if (m_phase == Phase::kFlood) {
    const double gap = std::chrono::duration<double, std::milli>(now - m_lastTick).count();
    m_longestStallMs = std::max(m_longestStallMs, gap);
  }
  m_lastTick = now;

  switch (m_phase) {
    case Phase::kListening:
      if (tesk::FrameProbe::Listener(*m_frame) &&
          tesk::FrameProbe::Listener(*m_frame)->IsListening()) {
        m_unitThread = std::thread(PlayUnit, &m_unit);
        m_phase = Phase::kWarmUp;
        m_phaseStart = now;
      } else if (sincePhase > 10) {
        std::printf("FAIL: the listener never bound the unit port\n");
        Finish(false);
      }
      break;

    case Phase::kWarmUp:
      // The first unit is selected at once and asked for its status.
      if (DetailShows("GPS")) {
        m_rssBefore = ReadKb("VmRSS:");
        m_dropsBefore = ReceiveBufferErrors();
        m_floodThread = std::thread(Flood, &m_flood);
        m_phase = Phase::kFlood;
        m_phaseStart = now;
      } else if (sincePhase > 10) {
        std::printf("FAIL: the first unit was not listed and queried\n");
        Finish(false);
      }
      break;

    case Phase::kFlood:
      if (!m_reselected && sincePhase > g_options.seconds / 2) {
        // As an operator clicks the unit again: a new status request.
        MyListControl* list = tesk::FrameProbe::UnitList(*m_frame);
        const long row = list->FindItem(-1, "flood-1");
        list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        m_reselected = true;
        m_reselectedAt = now;
      }
      if (m_reselected && m_statusRoundTripMs < 0 && DetailShows("Aspen")) {
        m_statusRoundTripMs =
            std::chrono::duration<double, std::milli>(now - m_reselectedAt).count();
        m_statusDuringFlood = m_flood.running;
      }
      if (m_flood.done) {
        m_phase = Phase::kDrain;
        m_phaseStart = now;
      }
      break;

    case Phase::kDrain: {
      const std::size_t expected = 1 + m_flood.announced.size();
      if (tesk::FrameProbe::FleetOf(*m_frame).Units().GetCount() >= expected || sincePhase > 15)
        Finish(m_flood.ok);
      break;
    }
  }
}

void FloodBenchApp::Finish(bool ok) {
  m_timer.Stop();
  const long rssAfter = ReadKb("VmRSS:");
  const long drops = ReceiveBufferErrors() - m_dropsBefore;
  std::size_t listed = 0;
  for (const std::uint32_t serial : m_flood.announced) {
    const Bytes a = AnnounceOf(serial);
    if (FindUnit(tesk::FrameProbe::FleetOf(*m_frame).Units(),
                 FormatMac(a.data() + announce::kMac))) {
      ++listed;
    }
  }
  const bool allListed = listed == m_flood.announced.size();
  const bool answered = m_statusRoundTripMs >= 0 && m_statusDuringFlood;
  if (m_flood.seconds > 0) {
    std::printf(
        "flood: %.1f s, %llu datagrams (%.0f per second, %.1f MB/s), %llu refused by "
        "the sender's system\n",
        m_flood.seconds, static_cast<unsigned long long>(m_flood.sent),
        m_flood.sent / m_flood.seconds, m_flood.bytes / m_flood.seconds / 1e6,
        static_cast<unsigned long long>(m_flood.failed));
    std::printf("receive buffer granted: %d bytes; dropped by the system: %ld\n",
                tesk::FrameProbe::Listener(*m_frame)->GrantedReceiveBuffer(), drops);
    std::printf("valid announces during the flood: %zu sent, %zu listed\n",
                m_flood.announced.size(), listed);
    std::printf("status request during the flood: %s (%.1f ms to the detail pane)\n",
                answered ? "answered and shown" : "NOT answered in time", m_statusRoundTripMs);
    std::printf("longest stall of the event loop during the flood: %.1f ms\n", m_longestStallMs);
    std::printf("RSS before: %ld kB, after: %ld kB (%+ld kB, %zu more units listed)\n", m_rssBefore,
                rssAfter, rssAfter - m_rssBefore, listed);
  }
  const bool pass = ok && allListed && answered;
  std::printf("%s\n", pass ? "PASS" : "FAIL");
  g_exitCode = pass ? 0 : 1;
  m_frame->Close(true);
}

wxIMPLEMENT_APP(FloodBenchApp);
