// SPDX-License-Identifier: MIT

// The kernel's count of the datagrams it dropped for want of room in a
// socket's receive buffer, as the batched receive reports it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "protocol/batch_receive.h"
#include "tests/support/loopback_socket.h"

namespace tesk {
namespace {

using Socket = test::LoopbackSocket;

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
  ASSERT_TRUE(receiver.WaitReadable(2000));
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
