// SPDX-License-Identifier: MIT

// The workstation's socket on the unit port, opened on a free port of this
// machine: bound on every local address, closed on exec, with a receive
// buffer asked for, and a held port told apart from other failures.
#include "protocol/unit_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "tests/support/free_port.h"

namespace tesk {
namespace {

using test::FreeUdpPort;

int IntOption(int fd, int level, int name) {
  int value = -1;
  socklen_t length = sizeof value;
  EXPECT_EQ(::getsockopt(fd, level, name, &value, &length), 0);
  return value;
}

TEST(UnitPort, OpensOnEveryAddressClosedOnExecAndWithoutSharing) {
  const std::uint16_t port = FreeUdpPort();
  const UnitPort opened = OpenUnitPort(port);
  ASSERT_EQ(opened.error, PortError::kNone) << opened.failedCall;
  ASSERT_TRUE(opened.socket.Valid());
  const int fd = opened.socket.Get();

  sockaddr_in local{};
  socklen_t length = sizeof local;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length), 0);
  EXPECT_EQ(ntohs(local.sin_port), port);
  EXPECT_EQ(local.sin_addr.s_addr, htonl(INADDR_ANY));
  EXPECT_EQ(IntOption(fd, SOL_SOCKET, SO_TYPE), SOCK_DGRAM);
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "a child process would keep the port";
  EXPECT_EQ(IntOption(fd, SOL_SOCKET, SO_REUSEADDR), 0);
  // The system grants what its limit allows; what it reports granted is
  // what the socket has.
  EXPECT_GT(opened.grantedBuffer, 0);
  EXPECT_EQ(IntOption(fd, SOL_SOCKET, SO_RCVBUF), opened.grantedBuffer);
}

TEST(UnitPort, APortHeldByAnotherSocketIsToldApart) {
  const std::uint16_t port = FreeUdpPort();
  UnitPort first = OpenUnitPort(port);
  ASSERT_EQ(first.error, PortError::kNone);

  const UnitPort second = OpenUnitPort(port);
  EXPECT_EQ(second.error, PortError::kHeld);
  EXPECT_EQ(second.errorNumber, EADDRINUSE);
  EXPECT_EQ(std::string(second.failedCall), "bind");
  EXPECT_FALSE(second.socket.Valid());

  // Once the first lets go, the port opens again: the failed attempt kept
  // nothing bound.
  const int firstFd = first.socket.Get();
  first.socket.Reset();
  EXPECT_EQ(::fcntl(firstFd, F_GETFD), -1) << "the descriptor stayed open";
  EXPECT_EQ(OpenUnitPort(port).error, PortError::kNone);
}

TEST(UniqueFd, ClosesOnceAndHandsOver) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ::close(fds[1]);
  UniqueFd a(fds[0]);
  UniqueFd b(std::move(a));
  EXPECT_FALSE(a.Valid());
  EXPECT_EQ(b.Get(), fds[0]);
  UniqueFd c;
  c = std::move(b);
  EXPECT_FALSE(b.Valid());
  EXPECT_NE(::fcntl(fds[0], F_GETFD), -1);
  c.Reset();
  EXPECT_EQ(::fcntl(fds[0], F_GETFD), -1);
}

}  // namespace
}  // namespace tesk
