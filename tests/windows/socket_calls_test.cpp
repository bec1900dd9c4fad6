// SPDX-License-Identifier: MIT

// The Windows Sockets side of the socket calls, where the Linux suites
// cannot reach: a waiter on a quiet socket is woken from another thread,
// and a datagram that waits is told apart from a wake-up.
#include "protocol/socket_calls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "protocol/socket_library.h"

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
  // The test runs in a network namespace of its own: the port is free.
  constexpr std::uint16_t kPort = 47110;
  constexpr std::uint32_t kLoopback = 0x0100007F;  // 127.0.0.1, network order
  const int socket = OpenUdpSocket();
  ASSERT_GE(socket, 0);
  ASSERT_TRUE(BindToAnyAddress(socket, kPort));
  SocketWaker waker;
  EXPECT_EQ(WaitForDatagram(socket, &waker, 0), WaitOutcome::kTimedOut);
  EXPECT_EQ(WaitForDatagram(socket, nullptr, 0), WaitOutcome::kTimedOut);

  const int sender = OpenUdpSocket();
  ASSERT_GE(sender, 0);
  const std::uint8_t byte = 7;
  ASSERT_EQ(SendDatagramTo(sender, kLoopback, kPort, &byte, 1, 0), 1);
  EXPECT_EQ(WaitForDatagram(socket, &waker, 30000), WaitOutcome::kDatagramWaits);

  // A second socket on the port is refused as held, as another copy of the
  // tool would be.
  const int second = OpenUdpSocket();
  ASSERT_GE(second, 0);
  EXPECT_FALSE(BindToAnyAddress(second, kPort));
  EXPECT_TRUE(IsAddressInUse(LastSocketError()));
  CloseSocket(second);
  CloseSocket(sender);
  CloseSocket(socket);
}

}  // namespace
}  // namespace tesk
