// SPDX-License-Identifier: MIT

// Windows Sockets keeps no count of the datagrams it drops: asked for one,
// the batched receive says it cannot, and stays unable to tell through a
// burst that overflows the socket, rather than say nothing was lost.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "protocol/batch_receive.h"
#include "tests/support/loopback_socket.h"

namespace tesk {
namespace {

using Socket = test::LoopbackSocket;

TEST(BatchReceiver, WithoutTheSystemsDropCountItCannotTell) {
  Socket receiver(2048), sender;
  ASSERT_TRUE(receiver.Bound() && sender.Bound());
  BatchReceiver batch;
  EXPECT_FALSE(batch.CountDrops(receiver.Fd()));
  EXPECT_EQ(batch.Dropped(), std::nullopt) << "before any datagram";

  constexpr std::size_t kBurst = 400;
  const std::vector<std::uint8_t> bytes(200, 0x5A);
  for (std::size_t k = 0; k < kBurst; ++k) ASSERT_TRUE(sender.SendTo(receiver, bytes)) << k;
  ASSERT_TRUE(receiver.WaitReadable(2000));
  std::size_t taken = 0;
  const auto each = [&](const std::uint8_t*, std::size_t, std::uint32_t) { ++taken; };
  while (batch.TakeWaiting(receiver.Fd(), each) > 0) {
  }
  ASSERT_GT(taken, 0u);
  EXPECT_EQ(batch.Dropped(), std::nullopt) << "after " << taken << " of " << kBurst << " taken";
}

}  // namespace
}  // namespace tesk
