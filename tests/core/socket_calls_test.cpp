// SPDX-License-Identifier: MIT

// The socket calls of each system: a waiter on a quiet socket is woken from
// another thread (how the listener's Stop() ends a wait that has no time
// limit), and a datagram that waits is told apart from a wake-up.
#include "protocol/socket_calls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "protocol/socket_library.h"
#include "tests/support/free_port.h"

namespace tesk {
namespace {

class SocketCalls : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartSocketLibrary()); }
  void TearDown() override { StopSocketLibrary(); }
};

TEST_F(SocketCalls, AWaiterOnAQuietSocketIsWokenFromAnotherThread) {
  const int socket = OpenUdpSocket();
  ASSERT_GE(socket, 0);
  ASSERT_TRUE(BindToAnyAddress(socket, 0));
  SocketWaker waker;
  ASSERT_TRUE(waker.Valid());
  auto waited = std::async(std::launch::async, [&] { return WaitForDatagram(socket, &waker, -1); });
  // Not woken yet: the waiter is still waiting.
  EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  waker.Wake();
  ASSERT_EQ(waited.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(waited.get(), WaitOutcome::kWoken);
  CloseSocket(socket);
}

TEST_F(SocketCalls, AQuietSocketTimesOutAndOneWithADatagramSaysSo) {
  const std::uint16_t port = test::FreeUdpPort();
  constexpr std::uint32_t kLoopback = 0x0100007F;  // 127.0.0.1, network order
  const int socket = OpenUdpSocket();
  ASSERT_GE(socket, 0);
  ASSERT_TRUE(BindToAnyAddress(socket, port));
  SocketWaker waker;
  EXPECT_EQ(WaitForDatagram(socket, &waker, 0), WaitOutcome::kTimedOut);
  EXPECT_EQ(WaitForDatagram(socket, nullptr, 0), WaitOutcome::kTimedOut);

  const int sender = OpenUdpSocket();
  ASSERT_GE(sender, 0);
  const std::uint8_t byte = 7;
  ASSERT_EQ(SendDatagramTo(sender, kLoopback, port, &byte, 1, 0), 1);
  EXPECT_EQ(WaitForDatagram(socket, &waker, 30000), WaitOutcome::kDatagramWaits);

  // A second socket on the port is refused as held, as another copy of the
  // tool would be.
  const int second = OpenUdpSocket();
  ASSERT_GE(second, 0);
  EXPECT_FALSE(BindToAnyAddress(second, port));
  EXPECT_TRUE(IsAddressInUse(LastSocketError()));
  CloseSocket(second);
  CloseSocket(sender);
  CloseSocket(socket);
}

}  // namespace
}  // namespace tesk
