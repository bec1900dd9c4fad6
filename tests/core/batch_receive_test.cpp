// SPDX-License-Identifier: MIT

// The batched receive on real loopback sockets: a burst larger than one
// batch comes out whole, in order, each datagram with its own length and
// its sender's address, a batch at most per call. What the system says of
// the datagrams it dropped is each system's own (batch_receive_drops_*).
#include "protocol/batch_receive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/messages.h"
#include "tests/support/loopback_socket.h"

namespace tesk {
namespace {

using Socket = test::LoopbackSocket;

struct Taken {
  std::vector<std::uint8_t> bytes;
  std::uint32_t source;
};

TEST(BatchReceiver, ABurstLargerThanABatchComesOutWholeAndInOrder) {
  // By default room for the whole burst, so that it waits for the receive at once.
  Socket receiver(kReceiveBufferRequest), sender;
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
    ASSERT_TRUE(receiver.WaitReadable(2000)) << "loopback lost a datagram after " << taken.size();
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
    EXPECT_EQ(taken[k].source, test::LoopbackAddress()) << k;
  }
}

}  // namespace
}  // namespace tesk
