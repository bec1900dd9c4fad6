// SPDX-License-Identifier: MIT

// The frame with its real listener on the unit port: announces sent over
// loopback fill the list, and the frame's destruction stops the listener
// promptly, also when the port was taken and the listener never ran; the
// operator is told when the port is taken and when the discovery cannot
// leave.
//
// The process moves into a network namespace of its own before anything
// else runs (each case is a process of its own), so that the port it binds
// and everything it sends stay there, whatever else runs on the machine.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "protocol/listener.h"
#include "tests/gui/frame_fixture.h"
#include "tests/support/private_network.h"

namespace tesk::test {
namespace {

// Entered before main, while the process has a single thread: a user
// namespace (for a run without root) can only be made then, and every
// thread started later shares the namespace.
struct PrivateNetworkAtStart {
  PrivateNetworkAtStart() { entered = EnterPrivateNetwork(&why); }
  bool entered = false;
  std::string why;
};
const PrivateNetworkAtStart g_network;

const char kPortHeldMessage[] =
    "UDP port 11110 is in use by another program, so Tesk cannot hear any unit.\n\n"
    "Close the other program (it may be another copy of Tesk, started under another login) and "
    "start Tesk again.";
const char kNoNetwork[] = "No network: the discovery could not be sent";

// A UDP socket of the test's own, closed when it goes.
class TestSocket {
 public:
  TestSocket() : m_fd(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {}
  ~TestSocket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  TestSocket(const TestSocket&) = delete;
  TestSocket& operator=(const TestSocket&) = delete;

  bool BindUnitPort() {
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(kUnitPort);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    return m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
  }

  // Sends from this loopback address (host order) rather than 127.0.0.1.
  bool BindSource(std::uint32_t address) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(address);
    return m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0;
  }

  // To the unit port on loopback only.
  bool SendToLoopback(const Bytes& bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kUnitPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                    sizeof to) == static_cast<ssize_t>(bytes.size());
  }

  // Whether a datagram is waiting, without taking it.
  bool HasDatagram() {
    std::uint8_t byte;
    return ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0;
  }

 private:
  int m_fd;
};

// The expected box, counting how often it came.
class CountedErrorBox : public ExpectErrorBox {
 public:
  CountedErrorBox(const wxString& message, int* count) : ExpectErrorBox(message), m_count(count) {}

 protected:
  int OnInvoked(wxMessageDialog* dialog) const override {
    ++*m_count;
    return ExpectErrorBox::OnInvoked(dialog);
  }

 private:
  int* m_count;
};

class ListenerFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!g_network.entered) {
      GTEST_SKIP() << "no network namespace can be made (" << g_network.why
                   << "): the frame's listener binds the unit port, and is not run on the "
                      "machine's own network";
    }
    // Run in one process, the cases share the namespace: each starts from
    // loopback alone, whatever the one before it routed.
    std::string why;
    ASSERT_TRUE(UnrouteBroadcast(&why)) << why;
    m_sends.emplace();  // the discovery and status requests go nowhere
  }
  void TearDown() override { delete m_frame; }

  void StartFrame(bool show = true) {
    m_frame = new CMainFrame("Tesk", wxPoint(50, 50), wxSize(800, 600));
    if (show) m_frame->Show();
    ASSERT_NE(tesk::FrameProbe::Listener(*m_frame), nullptr);
  }

  wxString Status() const { return m_frame->GetStatusBar()->GetStatusText(0); }

  // Destroys the frame and returns how long its destruction took.
  std::chrono::milliseconds DestroyFrame() {
    const auto start = std::chrono::steady_clock::now();
    delete m_frame;
    m_frame = nullptr;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
  }

  std::optional<CapturedSends> m_sends;
  CMainFrame* m_frame = nullptr;
};

TEST_F(ListenerFrameTest, LoopbackAnnouncesFillTheListAndTheFrameStopsPromptly) {
  StartFrame();
  ASSERT_TRUE(RunUntil([&] { return tesk::FrameProbe::Listener(*m_frame)->IsListening(); }));
  // Bound first, then the first discovery request.
  ASSERT_TRUE(RunUntil([&] { return !m_sends->All().empty(); }));
  auto sent = m_sends->Take();
  ASSERT_EQ(sent.size(), 1u);
  Bytes discover(76, 0);
  discover[0] = 0x03;
  ExpectDatagram(sent[0], Ip(255, 255, 255, 255), true, discover, "first discovery");

  TestSocket unit;
  AnnounceFields beta = UnitNamed("beta", 2);
  // It answers from where it announces itself: a reply from any other
  // address is another unit's.
  beta.address = Ip(127, 0, 0, 1);
  AnnounceFields alpha = UnitNamed("alpha", 1);
  alpha.shortForm = true;
  ASSERT_TRUE(unit.SendToLoopback(AnnounceBytes(beta)));
  ASSERT_TRUE(unit.SendToLoopback(AnnounceBytes(alpha)));
  ASSERT_TRUE(RunUntil([&] { return tesk::FrameProbe::UnitList(*m_frame)->GetItemCount() == 2; }));
  EXPECT_EQ(tesk::FrameProbe::UnitList(*m_frame)->GetItemText(0, 0), "alpha");
  EXPECT_EQ(tesk::FrameProbe::UnitList(*m_frame)->GetItemText(1, 0), "beta");
  EXPECT_TRUE(RunUntil([&] {
    return m_frame->GetStatusBar()->GetStatusText(0) == "Device Count 2\t";
  })) << m_frame->GetStatusBar()->GetStatusText(0);

  // The first unit was queried; its reply completes the detail pane.
  sent = m_sends->Take();
  ASSERT_EQ(sent.size(), 1u);
  ExpectDatagram(sent[0], beta.address, true, ShortCommand(49, beta.unitId), "status request");
  // Another unit's reply, from an address beta did not announce, goes first
  // and is not shown: the listener hands the sender on with each block.
  TestSocket other;
  ASSERT_TRUE(other.BindSource(0x7F000002));
  StatusFields foreign;
  foreign.syncSource = 1;
  ASSERT_TRUE(other.SendToLoopback(StatusBytes(foreign)));
  StatusFields status;
  status.syncSource = 2;
  ASSERT_TRUE(unit.SendToLoopback(StatusBytes(status)));
  ASSERT_TRUE(RunUntil([&] {
    return tesk::FrameProbe::DetailPane(*m_frame)->GetValue().Contains("Sync Mode: \tGPS\n");
  }));
  EXPECT_FALSE(tesk::FrameProbe::DetailPane(*m_frame)->GetValue().Contains("Sync Mode: \tNTP\n"));

  // Datagrams still in flight or queued when the frame goes are no harm.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(unit.SendToLoopback(AnnounceBytes(UnitNamed("late", 50))));
  }
  EXPECT_LT(DestroyFrame().count(), 1000);
}

TEST_F(ListenerFrameTest, WithThePortTakenTheToolSaysSoOnceListsNothingAndEndsCleanly) {
  TestSocket other;
  ASSERT_TRUE(other.BindUnitPort()) << "the unit port is taken in the test's own network";
  // Not shown yet: the notice waits for the window.
  StartFrame(false);
  // The listener ends by itself when it cannot bind.
  ASSERT_TRUE(RunUntil([&] { return !tesk::FrameProbe::Listener(*m_frame)->IsAlive(); }));
  EXPECT_FALSE(tesk::FrameProbe::Listener(*m_frame)->IsListening());
  wxTheApp->ProcessPendingEvents();  // a box now would be unexpected, and fail the test

  int boxes = 0;
  wxTEST_DIALOG(
      {
        m_frame->Show();
        ASSERT_TRUE(RunUntil([&] { return boxes > 0; }));
      },
      CountedErrorBox(kPortHeldMessage, &boxes));

  // An announce on the port reaches the other program, never the list; and
  // no second box comes.
  TestSocket unit;
  ASSERT_TRUE(unit.SendToLoopback(AnnounceBytes(AnnounceFields{})));
  ASSERT_TRUE(RunUntil([&] { return other.HasDatagram(); }));
  m_frame->Hide();
  m_frame->Show();
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(tesk::FrameProbe::UnitList(*m_frame)->GetItemCount(), 0);
  EXPECT_EQ(Status(), kCopyrightNotice);

  // The frame still works: Scan still sends its request.
  m_sends->Clear();
  ASSERT_TRUE(m_frame->ProcessCommand(ID_SCAN));
  EXPECT_EQ(m_sends->All().size(), 1u);
  EXPECT_LT(DestroyFrame().count(), 1000);
}

// Over the real transport, in a network with only loopback and no route for
// the limited broadcast: no discovery can leave.
TEST_F(ListenerFrameTest, ADiscoveryThatCannotLeaveIsSaidInTheStatusBarUntilTheNextCount) {
  m_sends.reset();
  StartFrame();
  ASSERT_TRUE(RunUntil([&] { return Status() == kNoNetwork; })) << Status();
  ASSERT_TRUE(tesk::FrameProbe::Listener(*m_frame)->IsListening());
  ASSERT_TRUE(m_frame->ProcessCommand(ID_SCAN));
  EXPECT_EQ(Status(), kNoNetwork);

  // The next count takes its place.
  TestSocket unit;
  ASSERT_TRUE(unit.SendToLoopback(AnnounceBytes(UnitNamed("alpha", 1))));
  ASSERT_TRUE(RunUntil([&] { return Status() == "Device Count 1\t"; })) << Status();

  // Failing again, then leaving: a discovery that leaves gives back what the
  // field said before the failure, and is otherwise silent.
  ASSERT_TRUE(m_frame->ProcessCommand(ID_SCAN));
  EXPECT_EQ(Status(), kNoNetwork);
  std::string why;
  ASSERT_TRUE(RouteBroadcastOverLoopback(&why)) << why;
  ASSERT_TRUE(m_frame->ProcessCommand(ID_SCAN));
  EXPECT_EQ(Status(), "Device Count 1\t");
  ASSERT_TRUE(m_frame->ProcessCommand(ID_SCAN));
  EXPECT_EQ(Status(), "Device Count 1\t");
  EXPECT_LT(DestroyFrame().count(), 1000);
}

// Where the first discovery leaves, the status bar keeps its notice.
TEST_F(ListenerFrameTest, ADiscoveryThatLeavesLeavesTheStatusBarAlone) {
  m_sends.reset();
  std::string why;
  ASSERT_TRUE(RouteBroadcastOverLoopback(&why)) << why;
  StartFrame();
  ASSERT_TRUE(RunUntil([&] { return tesk::FrameProbe::Listener(*m_frame)->IsListening(); }));
  ASSERT_TRUE(m_frame->ProcessCommand(ID_SCAN));
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(Status(), kCopyrightNotice);
  EXPECT_LT(DestroyFrame().count(), 1000);
}

}  // namespace
}  // namespace tesk::test
