// SPDX-License-Identifier: MIT

// The workstation's socket on the unit port on Windows Sockets, opened on a
// free port: bound on every local address, not handed to programs this one
// starts, the port held for this socket alone, with a receive buffer asked
// for, and a held port told apart from other failures. The Linux suite's
// cases ask the same of BSD sockets' own options (unit_port_test).
#include "protocol/unit_port.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>
#include <utility>

#include "tests/support/free_port.h"

namespace tesk {
namespace {

using test::FreeUdpPort;

SOCKET AsSocket(int fd) { return static_cast<SOCKET>(static_cast<UINT_PTR>(fd)); }

int IntOption(int fd, int name) {
  int value = -1;
  int length = sizeof value;
  EXPECT_EQ(::getsockopt(AsSocket(fd), SOL_SOCKET, name, reinterpret_cast<char*>(&value), &length),
            0)
      << "option " << name << ": error " << ::WSAGetLastError();
  return value;
}

// Whether the system still knows the socket.
bool IsOpen(int fd) {
  int type = 0;
  int length = sizeof type;
  return ::getsockopt(AsSocket(fd), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) ==
         0;
}

TEST(UnitPort, OpensOnEveryAddressNotInheritedAndForItselfAlone) {
  const std::uint16_t port = FreeUdpPort();
  ASSERT_NE(port, 0);
  const UnitPort opened = OpenUnitPort(port);
  ASSERT_EQ(opened.error, PortError::kNone) << opened.failedCall;
  ASSERT_TRUE(opened.socket.Valid());
  const int fd = opened.socket.Get();

  sockaddr_in local{};
  int length = sizeof local;
  ASSERT_EQ(::getsockname(AsSocket(fd), reinterpret_cast<sockaddr*>(&local), &length), 0);
  EXPECT_EQ(ntohs(local.sin_port), port);
  EXPECT_EQ(local.sin_addr.s_addr, htonl(INADDR_ANY));
  EXPECT_EQ(IntOption(fd, SO_TYPE), SOCK_DGRAM);
  DWORD flags = 0;
  ASSERT_TRUE(::GetHandleInformation(reinterpret_cast<HANDLE>(AsSocket(fd)), &flags));
  EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u) << "a child process would keep the port";
  EXPECT_EQ(IntOption(fd, SO_REUSEADDR), 0);
  EXPECT_NE(IntOption(fd, SO_EXCLUSIVEADDRUSE), 0) << "another program could share the port";
  // What the system reports granted is what the socket has.
  EXPECT_GT(opened.grantedBuffer, 0);
  EXPECT_EQ(IntOption(fd, SO_RCVBUF), opened.grantedBuffer);
}

TEST(UnitPort, APortHeldByAnotherSocketIsToldApart) {
  const std::uint16_t port = FreeUdpPort();
  ASSERT_NE(port, 0);
  UnitPort first = OpenUnitPort(port);
  ASSERT_EQ(first.error, PortError::kNone);

  const UnitPort second = OpenUnitPort(port);
  EXPECT_EQ(second.error, PortError::kHeld);
  // Held in use, or, taken for one socket alone, refused access.
  EXPECT_TRUE(second.errorNumber == WSAEADDRINUSE || second.errorNumber == WSAEACCES)
      << second.errorNumber;
  EXPECT_EQ(std::string(second.failedCall), "bind");
  EXPECT_FALSE(second.socket.Valid());

  // Once the first lets go, the port opens again: the failed attempt kept
  // nothing bound.
  const int firstFd = first.socket.Get();
  first.socket.Reset();
  EXPECT_FALSE(IsOpen(firstFd)) << "the socket stayed open";
  EXPECT_EQ(OpenUnitPort(port).error, PortError::kNone);
}

TEST(UniqueFd, ClosesOnceAndHandsOver) {
  const int fd = static_cast<int>(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  ASSERT_GE(fd, 0);
  UniqueFd a(fd);
  UniqueFd b(std::move(a));
  EXPECT_FALSE(a.Valid());
  EXPECT_EQ(b.Get(), fd);
  UniqueFd c;
  c = std::move(b);
  EXPECT_FALSE(b.Valid());
  EXPECT_TRUE(IsOpen(fd));
  c.Reset();
  EXPECT_FALSE(IsOpen(fd));
}

}  // namespace
}  // namespace tesk
