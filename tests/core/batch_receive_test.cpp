// SPDX-License-Identifier: MIT

// The batched receive on real loopback sockets: a burst larger than one
// batch comes out whole, in order, each datagram with its own length and
// its sender's address, a batch at most per call.
#include "protocol/batch_receive.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "protocol/messages.h"

namespace tesk {
namespace {

class Socket {
 public:
  explicit Socket(int room = kReceiveBufferRequest)
      : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // By default room for the whole burst, so that it waits for the receive at once.
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    socklen_t length = sizeof m_address;
    m_bound = m_bound && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&m_address), &length) == 0;
  }
  ~Socket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool Bound() const { return m_bound; }
  int Fd() const { return m_fd; }
  const sockaddr_in& Address() const { return m_address; }

  bool SendTo(const Socket& to, const std::vector<std::uint8_t>& bytes) const {
    return ::sendto(m_fd, bytes.data(), bytes.size(), 0,
                    reinterpret_cast<const sockaddr*>(&to.Address()),
                    sizeof(sockaddr_in)) == static_cast<ssize_t>(bytes.size());
  }

 private:
  int m_fd;
  bool m_bound = false;
  sockaddr_in m_address{};
};

struct Taken {
  std::vector<std::uint8_t> bytes;
  std::uint32_t source;
};

TEST(BatchReceiver, ABurstLargerThanABatchComesOutWholeAndInOrder) {
  Socket receiver, sender;
  ASSERT_TRUE(receiver.Bound() && sender.Bound());
  BatchReceiver batch;
  EXPECT_EQ(batch.TakeWaiting(receiver.Fd(), [](const std::uint8_t*, std::size_t,
                                                std::uint32_t) { ADD_FAILURE(); }),
            0)
      << "nothing waits";

  // Lengths from 1 byte to past one Ethernet payload, which is cut to it.
  constexpr std::size_t kCount = 2 * BatchReceiver::kBatch + 7;
  std::vector<std::vector<std::uint8_t>> sent;
  for (std::size_t k = 0; k < kCount; ++k) {
    const std::size_t length = k == kCount - 1 ? kReceiveBufferSize + 100 : 1 + (k * 37) % 600;
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(k + i);
    ASSERT_TRUE(sender.SendTo(receiver, bytes)) << k;
    sent.push_back(std::move(bytes));
  }

  std::vector<Taken> taken;
  const auto each = [&](const std::uint8_t* data, std::size_t length, std::uint32_t source) {
    taken.push_back({std::vector<std::uint8_t>(data, data + length), source});
  };
  std::vector<int> calls;
  while (taken.size() < kCount) {
    pollfd p{receiver.Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1) << "loopback lost a datagram after " << taken.size();
    const int n = batch.TakeWaiting(receiver.Fd(), each);
    ASSERT_GT(n, 0);
    EXPECT_LE(n, static_cast<int>(BatchReceiver::kBatch));
    calls.push_back(n);
  }
  EXPECT_EQ(taken.size(), kCount);
  EXPECT_GE(calls.size(), 3u) << "more than two batches were sent";
  for (std::size_t k = 0; k < kCount; ++k) {
    std::vector<std::uint8_t> expected = sent[k];
    if (expected.size() > kReceiveBufferSize) expected.resize(kReceiveBufferSize);
    EXPECT_EQ(taken[k].bytes, expected) << "datagram " << k;
    EXPECT_EQ(taken[k].source, htonl(INADDR_LOOPBACK)) << k;
  }
}

// A burst into a receive buffer far too small for it: what the system
// dropped is counted, and the count rides on the next datagram taken.
TEST(BatchReceiver, CountsWhatTheSystemDroppedForWantOfRoom) {
  Socket receiver(2048), sender;
  ASSERT_TRUE(receiver.Bound() && sender.Bound());
  BatchReceiver uncounted;
  EXPECT_EQ(uncounted.Dropped(), std::nullopt) << "not asked: it cannot tell";

  BatchReceiver batch;
  ASSERT_TRUE(batch.CountDrops(receiver.Fd()));
  EXPECT_EQ(batch.Dropped(), 0u);
  constexpr std::size_t kBurst = 400;
  const std::vector<std::uint8_t> bytes(200, 0x5A);
  for (std::size_t k = 0; k < kBurst; ++k) ASSERT_TRUE(sender.SendTo(receiver, bytes)) << k;

  std::size_t taken = 0;
  const auto each = [&](const std::uint8_t*, std::size_t, std::uint32_t) { ++taken; };
  while (batch.TakeWaiting(receiver.Fd(), each) > 0) {
  }
  ASSERT_GT(taken, 0u);
  ASSERT_LT(taken, kBurst) << "the buffer held the whole burst: nothing to count";
  // The last datagram, sent once there is room again, carries the count.
  ASSERT_TRUE(sender.SendTo(receiver, bytes));
  pollfd p{receiver.Fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 2000), 1);
  EXPECT_EQ(batch.TakeWaiting(receiver.Fd(), each), 1);
  EXPECT_EQ(batch.Dropped(), kBurst - (taken - 1));
}

// The drops all fall after the datagrams that found room, and nothing comes
// after them to carry the count: the count is the system's own all the
// same, whether the socket has been emptied or not (a reader that takes one
// batch after each wait may take the last of them in a full batch, and
// never take again), so a burst's lost tail is never silent.
TEST(BatchReceiver, DropsAtTheEndOfABurstAreCountedWithoutALaterDatagram) {
  Socket receiver(64 << 10), sender;
  ASSERT_TRUE(receiver.Bound() && sender.Bound());
  BatchReceiver batch;
  ASSERT_TRUE(batch.CountDrops(receiver.Fd()));
  constexpr std::size_t kBurst = 1000;
  const std::vector<std::uint8_t> bytes(200, 0x3C);
  for (std::size_t k = 0; k < kBurst; ++k) ASSERT_TRUE(sender.SendTo(receiver, bytes)) << k;

  std::size_t taken = 0;
  const auto each = [&](const std::uint8_t*, std::size_t, std::uint32_t) { ++taken; };
  ASSERT_EQ(batch.TakeWaiting(receiver.Fd(), each), static_cast<int>(BatchReceiver::kBatch))
      << "the buffer held less than a batch";
  const std::optional<std::uint32_t> afterOneBatch = batch.Dropped();
  while (batch.TakeWaiting(receiver.Fd(), each) > 0) {
  }
  ASSERT_LT(taken, kBurst) << "the buffer held the whole burst: nothing to count";
  EXPECT_EQ(afterOneBatch, kBurst - taken) << "before the socket was emptied";
  EXPECT_EQ(batch.Dropped(), kBurst - taken);
  // Taking from the empty socket again changes nothing.
  EXPECT_EQ(batch.TakeWaiting(receiver.Fd(), each), 0);
  EXPECT_EQ(batch.Dropped(), kBurst - taken);
}

}  // namespace
}  // namespace tesk
