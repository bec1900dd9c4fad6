// The frame with its real listener on the unit port: announces sent over
// loopback fill the list, and the frame's destruction stops the listener
// promptly, also when the port was taken and the listener never ran.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "protocol/listener.h"
#include "tests/gui/frame_fixture.h"

namespace tesk::test {
namespace {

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

class ListenerFrameTest : public testing::Test {
 protected:
  void TearDown() override { delete m_frame; }

  void StartFrame() {
    m_frame = new CMainFrame("Tesk", wxPoint(50, 50), wxSize(800, 600));
    m_frame->Show();
    ASSERT_NE(tesk::FrameProbe::Listener(*m_frame), nullptr);
  }

  // Destroys the frame and returns how long its destruction took.
  std::chrono::milliseconds DestroyFrame() {
    const auto start = std::chrono::steady_clock::now();
    delete m_frame;
    m_frame = nullptr;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
  }

  CapturedSends m_sends;  // the discovery and status requests go nowhere
  CMainFrame* m_frame = nullptr;
};

TEST_F(ListenerFrameTest, LoopbackAnnouncesFillTheListAndTheFrameStopsPromptly) {
  StartFrame();
  ASSERT_TRUE(RunUntil([&] { return tesk::FrameProbe::Listener(*m_frame)->IsListening(); }));
  // Bound first, then the first discovery request.
  ASSERT_TRUE(RunUntil([&] { return !m_sends.All().empty(); }));
  auto sent = m_sends.Take();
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
  sent = m_sends.Take();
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

TEST_F(ListenerFrameTest, WithThePortTakenTheToolRunsListsNothingAndEndsCleanly) {
  TestSocket other;
  if (!other.BindUnitPort()) GTEST_SKIP() << "the unit port is in use outside this test";
  StartFrame();
  // The listener ends by itself when it cannot bind.
  ASSERT_TRUE(RunUntil([&] { return !tesk::FrameProbe::Listener(*m_frame)->IsAlive(); }));
  EXPECT_FALSE(tesk::FrameProbe::Listener(*m_frame)->IsListening());

  // An announce on the port reaches the other program, never the list.
  TestSocket unit;
  ASSERT_TRUE(unit.SendToLoopback(AnnounceBytes(AnnounceFields{})));
  ASSERT_TRUE(RunUntil([&] { return other.HasDatagram(); }));
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(tesk::FrameProbe::UnitList(*m_frame)->GetItemCount(), 0);
  EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), kCopyrightNotice);

  // The frame still works: Scan still sends its request.
  m_sends.Clear();
  ASSERT_TRUE(m_frame->ProcessCommand(ID_SCAN));
  EXPECT_EQ(m_sends.All().size(), 1u);
  EXPECT_LT(DestroyFrame().count(), 1000);
}

}  // namespace
}  // namespace tesk::test
