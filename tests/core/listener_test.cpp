// SPDX-License-Identifier: MIT

// The listener on real loopback sockets. Every test captures the send
// primitive, so the discovery request the listener sends on start reaches no
// network; the listener itself binds a free ephemeral port, never the unit
// port.
#include "protocol/listener.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/interfaces.h"
#include "protocol/messages.h"
#include "protocol/screening.h"
#include "protocol/send_recorder.h"
#include "protocol/socket_calls.h"
#include "protocol/transport.h"
#include "protocol/unit_event.h"
#include "tests/support/free_port.h"
#include "tests/support/loopback_socket.h"
#include "tools/unitwire/unit_blocks.h"

namespace {

using tesk::unitwire::Bytes;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(5);

class WxEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(wxInitialize()); }
  void TearDown() override { wxUninitialize(); }
};
[[maybe_unused]] testing::Environment* const kWx =
    testing::AddGlobalTestEnvironment(new WxEnvironment);

// ---------------------------------------------------------------------------
// Sockets of the test's own

// The test's side of the wire (tests/support, one file for each system);
// a send that fails fails the test with the system's reason.
class Socket : public tesk::test::UdpSocket {
 public:
  void SendTo(std::uint16_t port, const Bytes& bytes) const {
    ASSERT_TRUE(UdpSocket::SendTo(port, bytes)) << tesk::SocketErrorText(tesk::LastSocketError());
  }
};

constexpr std::uint32_t kAnyAddress = 0;

// Whether some socket holds the port on the wildcard address.
bool PortTaken(std::uint16_t port) {
  Socket probe;
  return !probe.Bind(kAnyAddress, port);
}

// ---------------------------------------------------------------------------
// The captured send primitive

struct CapturedSend {
  tesk::RecordedSend datagram;
  bool listenerBound;  // whether the listener's port was taken when it was sent
};

// The recorder of the running test, and for each datagram it recorded
// whether the listener's port was taken at that moment.
tesk::SendRecorder* g_recorder = nullptr;
std::mutex g_boundMutex;
std::vector<bool> g_bound;
std::atomic<std::uint16_t> g_listenerPort{0};

tesk::SendResult NoteWhetherBound(const tesk::RecordedSend&, std::size_t) {
  std::lock_guard<std::mutex> lock(g_boundMutex);
  g_bound.push_back(PortTaken(g_listenerPort.load()));
  return tesk::SendResult::kSent;
}

std::vector<CapturedSend> CapturedSends() {
  std::vector<CapturedSend> sends;
  // Each datagram's note is made as it is recorded, so every one has its
  // note by the time it can be seen.
  const std::vector<tesk::RecordedSend> recorded = g_recorder->All();
  std::lock_guard<std::mutex> lock(g_boundMutex);
  for (std::size_t i = 0; i < recorded.size(); ++i) sends.push_back({recorded[i], g_bound[i]});
  return sends;
}

// ---------------------------------------------------------------------------
// The destination: counts what the listener queues, records what it handles

struct Received {
  int id;
  Bytes bytes;
  std::uint32_t source;  // network order, as the event carries it
};

class Destination : public wxEvtHandler {
 public:
  void QueueEvent(wxEvent* event) override {
    wxEvtHandler::QueueEvent(event);
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      ++m_queued;
      m_queuedChanged.notify_all();
      // Held here, the listener takes nothing more from its socket.
      m_gateChanged.wait_for(lock, kDeadline, [&] { return !m_held; });
    }
  }

  // While held, the listener's thread waits in its next queueing.
  void Hold() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_held = false;
    }
    m_gateChanged.notify_all();
  }

  bool WaitForQueued(std::size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_queuedChanged.wait_for(lock, kDeadline, [&] { return m_queued >= count; });
  }

  std::size_t Queued() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queued;
  }

  const std::vector<Received>& Handled() const { return m_handled; }

  // Events queued and not yet handled.
  bool HasQueuedEvents() const { return m_pendingEvents && !m_pendingEvents->IsEmpty(); }

  // Handles everything queued so far, on the calling thread.
  void HandleQueued() {
    // One event per call, as the toolkit's idle processing does it.
    while (HasQueuedEvents()) ProcessPendingEvents();
  }

 private:
  void OnUnitData(wxCommandEvent& event) {
    const tesk::Block block = tesk::TakeUnitData(event);
    m_handled.push_back({event.GetId(), Bytes(block.data(), block.data() + block.size()),
                         tesk::UnitDataSource(event)});
  }

  std::mutex m_mutex;
  std::condition_variable m_queuedChanged;
  std::condition_variable m_gateChanged;
  bool m_held = false;
  std::size_t m_queued = 0;
  std::vector<Received> m_handled;

  wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE(Destination, wxEvtHandler)
  EVT_MENU_RANGE(tesk::ID_UNIT_ANNOUNCE, tesk::ID_ZONE_TABLE_LONG, Destination::OnUnitData)
wxEND_EVENT_TABLE()

// Runs `action` and fails the test run outright when it does not return in
// time: a listener that cannot be stopped would otherwise hang the suite.
void FinishesWithin(std::chrono::milliseconds limit, const std::string& what,
                    const std::function<void()>& action) {
  auto done = std::async(std::launch::async, action);
  if (done.wait_for(limit) != std::future_status::ready) {
    ADD_FAILURE() << what << " did not return within " << limit.count() << " ms";
    std::fflush(nullptr);
    std::_Exit(1);
  }
  done.get();
}

template <class Condition>
bool WaitUntil(Condition condition) {
  const auto deadline = Clock::now() + kDeadline;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A datagram of `length` bytes with `type` in bytes 0-1 and every other byte
// non-zero and distinct per `seed`, so that a copy from the wrong place or a
// stale buffer shows.
Bytes Datagram(std::uint16_t type, std::size_t length, std::uint8_t seed) {
  Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<std::uint8_t>(1 + (seed + i * 7) % 255);
  }
  if (length >= 2) tesk::WriteU16(bytes.data(), type);
  return bytes;
}

Bytes DiscoveryRequest() {
  const auto request = tesk::BuildDiscoverRequest();
  return Bytes(request.begin(), request.end());
}

Bytes Widened(Bytes bytes, std::size_t size) {
  bytes.resize(size, 0);
  return bytes;
}

class ListenerTest : public testing::Test {
 protected:
  ListenerTest() {
    {
      std::lock_guard<std::mutex> lock(g_boundMutex);
      g_bound.clear();
    }
    m_capture.SetAnswer(&NoteWhetherBound);
    g_recorder = &m_capture;
  }

  // Starts a listener on a free port and waits until it listens.
  void StartListening() {
    m_port = tesk::test::FreeUdpPort();
    g_listenerPort = m_port;
    m_listener = std::make_unique<CDiscoBroadcastThread>(&m_destination, m_port);
    ASSERT_EQ(m_listener->Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(m_listener->Run(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(WaitUntil([&] { return m_listener->IsListening(); }));
  }

  void Stop() {
    FinishesWithin(std::chrono::milliseconds(2000), "Stop()", [&] { m_listener->Stop(); });
  }

  tesk::SendRecorder m_capture{tesk::SendRecorder::Interfaces::kHidden};
  Destination m_destination;
  std::uint16_t m_port = 0;
  std::unique_ptr<CDiscoBroadcastThread> m_listener;
  Socket m_sender;
};

// ---------------------------------------------------------------------------

TEST_F(ListenerTest, RaisesOneEventPerAcceptedDatagramInOrder) {
  struct Case {
    const char* name;
    Bytes sent;
    int eventId;  // 0: nothing may be raised
    Bytes block;  // what the event must carry
  };
  const Bytes announce84 = Datagram(tesk::MSG_ANNOUNCE, 84, 1);
  const Bytes announce76 = Datagram(tesk::MSG_ANNOUNCE, 76, 2);
  const Bytes status = Datagram(tesk::MSG_STATUS, 392, 3);
  const Bytes zones = Datagram(tesk::MSG_ZONE_TABLE, 604, 4);
  const Bytes zonesLong = Datagram(tesk::MSG_ZONE_TABLE_LONG, 1052, 5);
  const Bytes lastStatus = Datagram(tesk::MSG_STATUS, 392, 6);
  const std::vector<Case> cases = {
      {"announce, long form", announce84, tesk::ID_UNIT_ANNOUNCE, announce84},
      // Fills the receive buffer well past 84 bytes just before a short
      // announce: the widened block must not pick up what is left there.
      {"1400 bytes of type 1", Datagram(tesk::MSG_ANNOUNCE, 1400, 7), 0, {}},
      {"announce, short form", announce76, tesk::ID_UNIT_ANNOUNCE, Widened(announce76, 84)},
      {"empty datagram", {}, 0, {}},
      {"15 bytes", Datagram(tesk::MSG_ANNOUNCE, 15, 8), 0, {}},
      {"1053 bytes of type 68", Datagram(tesk::MSG_ZONE_TABLE_LONG, 1053, 9), 0, {}},
      {"2000 bytes, cut by the buffer", Datagram(tesk::MSG_ZONE_TABLE_LONG, 2000, 10), 0, {}},
      {"announce of 75", Datagram(tesk::MSG_ANNOUNCE, 75, 11), 0, {}},
      {"announce of 77", Datagram(tesk::MSG_ANNOUNCE, 77, 12), 0, {}},
      {"announce of 80", Datagram(tesk::MSG_ANNOUNCE, 80, 13), 0, {}},
      {"announce of 83", Datagram(tesk::MSG_ANNOUNCE, 83, 14), 0, {}},
      {"announce of 85", Datagram(tesk::MSG_ANNOUNCE, 85, 15), 0, {}},
      {"discovery request", DiscoveryRequest(), 0, {}},
      {"status", status, tesk::ID_UNIT_STATUS, status},
      {"status of 391", Datagram(tesk::MSG_STATUS, 391, 16), 0, {}},
      {"status of 393", Datagram(tesk::MSG_STATUS, 393, 17), 0, {}},
      {"type 50 + 256 at 392",
       Datagram(static_cast<std::uint16_t>(tesk::MSG_STATUS + 0x100), 392, 18),
       0,
       {}},
      {"zone table", zones, tesk::ID_ZONE_TABLE, zones},
      {"zone table of 603", Datagram(tesk::MSG_ZONE_TABLE, 603, 19), 0, {}},
      {"zone table of 605", Datagram(tesk::MSG_ZONE_TABLE, 605, 20), 0, {}},
      {"type 66 at 1052", Datagram(tesk::MSG_ZONE_TABLE, 1052, 21), 0, {}},
      {"long zone table", zonesLong, tesk::ID_ZONE_TABLE_LONG, zonesLong},
      {"long zone table of 1051", Datagram(tesk::MSG_ZONE_TABLE_LONG, 1051, 22), 0, {}},
      {"status request, a type the units never send",
       Datagram(tesk::MSG_GET_STATUS, 16, 23),
       0,
       {}},
      {"last status", lastStatus, tesk::ID_UNIT_STATUS, lastStatus},
  };
  StartListening();
  std::vector<const Case*> accepted;
  for (const Case& c : cases) {
    m_sender.SendTo(m_port, c.sent);
    if (c.eventId != 0) accepted.push_back(&c);
  }

  ASSERT_TRUE(m_destination.WaitForQueued(accepted.size()))
      << "only " << m_destination.Queued() << " of " << accepted.size() << " events arrived";
  Stop();
  m_destination.HandleQueued();

  const auto& handled = m_destination.Handled();
  ASSERT_EQ(handled.size(), accepted.size()) << "a dropped datagram raised an event";
  for (std::size_t i = 0; i < accepted.size(); ++i) {
    SCOPED_TRACE(accepted[i]->name);
    EXPECT_EQ(handled[i].id, accepted[i]->eventId);
    EXPECT_EQ(handled[i].bytes, accepted[i]->block);
  }
}

// A burst that waits in the socket while the listener is busy is taken in
// batches: every datagram still raises its own event, in order, with its
// own bytes, whichever slot of a batch it came in and whatever a longer
// datagram left in that slot before.
TEST_F(ListenerTest, ABurstWaitingInTheSocketIsTakenWholeAndInOrder) {
  constexpr int kBurst = 3 * 64 + 5;  // more than a few batches, and a part one
  StartListening();
  m_destination.Hold();
  const Bytes first = Datagram(tesk::MSG_ANNOUNCE, 84, 0);
  m_sender.SendTo(m_port, first);
  ASSERT_TRUE(m_destination.WaitForQueued(1));  // the listener now waits in its queueing

  std::vector<Bytes> expected = {first};
  for (int i = 1; i <= kBurst; ++i) {
    const auto seed = static_cast<std::uint8_t>(i);
    if (i % 5 == 0) {
      // Refused, and longer than what follows in the next batch's slot.
      m_sender.SendTo(m_port, Datagram(tesk::MSG_ANNOUNCE, 1400, seed));
      continue;
    }
    Bytes announce = Datagram(tesk::MSG_ANNOUNCE, i % 3 == 0 ? 76 : 84, seed);
    announce[2] = static_cast<std::uint8_t>(i >> 8);  // distinct beyond 255
    m_sender.SendTo(m_port, announce);
    expected.push_back(Widened(announce, 84));
  }
  m_destination.Release();

  ASSERT_TRUE(m_destination.WaitForQueued(expected.size()))
      << "only " << m_destination.Queued() << " of " << expected.size() << " events arrived";
  Stop();
  m_destination.HandleQueued();
  const auto& handled = m_destination.Handled();
  ASSERT_EQ(handled.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    EXPECT_EQ(handled[i].id, tesk::ID_UNIT_ANNOUNCE);
    EXPECT_EQ(handled[i].bytes, expected[i]);
  }
}

// A reply names no unit: the sender's address, carried with each block, is
// what tells two units' replies apart. Loopback answers on every 127.x
// address, so two senders bound to two of them stand for two units.
TEST_F(ListenerTest, EachEventCarriesTheAddressItsDatagramCameFrom) {
  struct Sender {
    std::uint32_t address;  // host order
    std::uint16_t type;
    std::size_t length;
  };
  const Sender senders[] = {
      {0x7F000002, tesk::MSG_STATUS, 392},     {0x7F000003, tesk::MSG_STATUS, 392},
      {0x7F000003, tesk::MSG_ZONE_TABLE, 604}, {0x7F000002, tesk::MSG_ZONE_TABLE_LONG, 1052},
      {0x7F000002, tesk::MSG_ANNOUNCE, 84},
  };
  Socket unitA;
  Socket unitB;
  ASSERT_TRUE(unitA.Bind(0x7F000002, 0)) << tesk::SocketErrorText(tesk::LastSocketError());
  ASSERT_TRUE(unitB.Bind(0x7F000003, 0)) << tesk::SocketErrorText(tesk::LastSocketError());
  StartListening();
  std::uint8_t seed = 1;
  for (const Sender& s : senders) {
    (s.address == 0x7F000002 ? unitA : unitB).SendTo(m_port, Datagram(s.type, s.length, seed++));
  }
  ASSERT_TRUE(m_destination.WaitForQueued(std::size(senders)));
  Stop();
  m_destination.HandleQueued();

  const auto& handled = m_destination.Handled();
  ASSERT_EQ(handled.size(), std::size(senders));
  for (std::size_t i = 0; i < handled.size(); ++i) {
    EXPECT_EQ(handled[i].source, tesk::test::NetworkOrder(senders[i].address)) << "datagram " << i;
  }
}

TEST_F(ListenerTest, SendsOneDiscoveryOnceBoundAndEnlargesItsReceiveBuffer) {
  StartListening();
  Socket fresh;
  EXPECT_GT(m_listener->GrantedReceiveBuffer(), fresh.ReceiveBuffer());

  // The request follows the bind on the listener's own thread; once it has
  // been joined, every send it made has been captured.
  ASSERT_TRUE(WaitUntil([] { return !CapturedSends().empty(); })) << "no discovery was sent";
  Stop();
  const auto sends = CapturedSends();
  ASSERT_EQ(sends.size(), 1u);
  const CapturedSend& discovery = sends[0];
  EXPECT_TRUE(discovery.listenerBound) << "the discovery went out before the port was bound";
  EXPECT_EQ(discovery.datagram.address, tesk::kAddressBroadcast);
  EXPECT_EQ(discovery.datagram.port, tesk::kUnitPort);
  EXPECT_TRUE(discovery.datagram.broadcast);
  EXPECT_EQ(discovery.datagram.bytes, DiscoveryRequest());
}

TEST_F(ListenerTest, StopEndsABlockedListenerAndFreesThePort) {
  StartListening();
  ASSERT_TRUE(PortTaken(m_port));

  // Stop() wakes the wait, which has no time limit (the waking itself:
  // socket_calls_test); the bound here only keeps a hang from lasting.
  Stop();
  EXPECT_FALSE(m_listener->IsAlive());
  EXPECT_FALSE(PortTaken(m_port)) << "the listening socket outlived the thread";

  // A second stop, and the destructor's, find nothing left to do.
  Stop();
  FinishesWithin(std::chrono::milliseconds(2000), "the destructor", [&] { m_listener.reset(); });
}

TEST_F(ListenerTest, PortAlreadyTakenEndsTheThreadQuietly) {
  Socket holder;
  m_port = tesk::test::FreeUdpPort();
  g_listenerPort = m_port;
  ASSERT_TRUE(holder.Bind(kAnyAddress, m_port));

  m_listener = std::make_unique<CDiscoBroadcastThread>(&m_destination, m_port);
  ASSERT_EQ(m_listener->Create(), wxTHREAD_NO_ERROR);
  ASSERT_EQ(m_listener->Run(), wxTHREAD_NO_ERROR);
  ASSERT_TRUE(WaitUntil([&] { return !m_listener->IsAlive(); })) << "Entry did not return";

  EXPECT_FALSE(m_listener->IsListening());
  EXPECT_TRUE(CapturedSends().empty()) << "a discovery was sent without a bound port";
  Stop();
  FinishesWithin(std::chrono::milliseconds(2000), "the destructor", [&] { m_listener.reset(); });
  m_destination.HandleQueued();
  EXPECT_TRUE(m_destination.Handled().empty());
}

TEST_F(ListenerTest, StopIsHarmlessOnAThreadThatNeverRan) {
  struct Case {
    const char* name;
    bool create;  // wxThread::Create() called, Run() not
  };
  for (const Case& c : {Case{"never created", false}, Case{"created, never run", true}}) {
    SCOPED_TRACE(c.name);
    m_port = tesk::test::FreeUdpPort();
    g_listenerPort = m_port;
    auto listener = std::make_unique<CDiscoBroadcastThread>(&m_destination, m_port);
    if (c.create) {
      ASSERT_EQ(listener->Create(), wxTHREAD_NO_ERROR);
    }
    FinishesWithin(std::chrono::milliseconds(2000), std::string("Stop(), ") + c.name,
                   [&] { listener->Stop(); });
    EXPECT_FALSE(listener->IsListening());
    FinishesWithin(std::chrono::milliseconds(2000), std::string("the destructor, ") + c.name,
                   [&] { listener.reset(); });
  }
  EXPECT_TRUE(CapturedSends().empty());
}

// Run under LeakSanitizer: the blocks of events that are never handled must
// go with the destination's pending-event queue.
TEST_F(ListenerTest, EventsStillQueuedWhenTheDestinationDiesFreeTheirBlocks) {
  auto destination = std::make_unique<Destination>();
  m_port = tesk::test::FreeUdpPort();
  g_listenerPort = m_port;
  m_listener = std::make_unique<CDiscoBroadcastThread>(destination.get(), m_port);
  ASSERT_EQ(m_listener->Create(), wxTHREAD_NO_ERROR);
  ASSERT_EQ(m_listener->Run(), wxTHREAD_NO_ERROR);
  ASSERT_TRUE(WaitUntil([&] { return m_listener->IsListening(); }));

  m_sender.SendTo(m_port, Datagram(tesk::MSG_ANNOUNCE, 76, 1));
  m_sender.SendTo(m_port, Datagram(tesk::MSG_STATUS, 392, 2));
  m_sender.SendTo(m_port, Datagram(tesk::MSG_ZONE_TABLE_LONG, 1052, 3));
  ASSERT_TRUE(destination->WaitForQueued(3));
  Stop();

  ASSERT_TRUE(destination->HasQueuedEvents());
  destination.reset();
}

}  // namespace
