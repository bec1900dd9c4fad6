// SPDX-License-Identifier: MIT

// Sending on Linux itself: the system's index of each listed interface, and
// the real send primitive on loopback by the interface asked for, with the
// descriptors it opens counted in /proc/self/fd and none to be had under a
// lowered RLIMIT_NOFILE. The cases of every system: send_over_socket_test.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "protocol/interfaces.h"
#include "protocol/messages.h"
#include "protocol/transport.h"
#include "tests/support/loopback_socket.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk {
namespace {

using unitwire::Bytes;
using unitwire::Ip;

// A payload whose every byte differs from its neighbours, so that a send of
// the wrong length or from the wrong place shows.
Bytes Pattern(std::size_t size) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return b;
}

// Each interface as the system lists it carries the system's own index for
// its name (the selection of every system is in send_over_socket_test).
TEST(BroadcastInterfaces, EachListedInterfaceCarriesItsSystemIndex) {
  const std::vector<InterfaceEntry> listed = ListSystemInterfaces();
  ASSERT_FALSE(listed.empty()) << "getifaddrs listed nothing, not even loopback";
  for (const InterfaceEntry& e : listed) {
    // Another program may take an interface away meanwhile (a namespace
    // being torn down); what is still there must carry its own index.
    const unsigned now = ::if_nametoindex(e.name.c_str());
    if (now != 0) {
      EXPECT_EQ(e.index, now) << e.name;
    }
  }
}

// ---------------------------------------------------------------------------
// The real primitive, on loopback.

int OpenDescriptorCount() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count;
}

struct Received {
  Bytes bytes;
  std::uint32_t sourceAddress;
};

// The next datagram on `receiver`, or nothing when none arrives in time.
std::optional<Received> Next(const test::LoopbackSocket& receiver, int timeoutMs = 5000) {
  Received got{};
  if (!receiver.Receive(timeoutMs, &got.bytes, &got.sourceAddress)) return std::nullopt;
  return got;
}

// Lowers the descriptor limit so that no socket can be created, for as long
// as it lives.
class NoFreeDescriptors {
 public:
  NoFreeDescriptors() {
    ::getrlimit(RLIMIT_NOFILE, &m_saved);
    const int lowestFree = ::fcntl(0, F_DUPFD, 0);
    if (lowestFree < 0) return;
    ::close(lowestFree);
    rlimit lowered = m_saved;
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
    m_active = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~NoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
  NoFreeDescriptors(const NoFreeDescriptors&) = delete;
  NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

  bool Active() const { return m_active; }

 private:
  rlimit m_saved{};
  bool m_active = false;
};

// Asked to leave by an interface, the datagram goes by that one; and a
// datagram the system refuses is reported as not sent.
TEST(SendOverSocket, LeavesByTheInterfaceAskedFor) {
  test::LoopbackSocket receiver;
  ASSERT_TRUE(receiver.Bound());
  const unsigned loopback = ::if_nametoindex("lo");
  ASSERT_NE(loopback, 0u);
  const Bytes payload = Pattern(kShortCommandSize);
  EXPECT_EQ(SendResult::kSent, SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), true,
                                                       payload.data(), payload.size(), loopback}));
  const auto got = Next(receiver);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->bytes, payload);

  // An index that names no interface: refused, but a socket was made.
  const unsigned missing = 999999;
  ASSERT_EQ(::if_indextoname(missing, std::string(IF_NAMESIZE, '\0').data()), nullptr);
  EXPECT_EQ(SendResult::kNotSent,
            SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), true, payload.data(),
                                    payload.size(), missing}));
  EXPECT_FALSE(Next(receiver, 100).has_value());
}

TEST(SendOverSocket, EverySendClosesItsOwnSocket) {
  test::LoopbackSocket receiver;
  ASSERT_TRUE(receiver.Bound());
  const Bytes payload = Pattern(kShortCommandSize);
  const int before = OpenDescriptorCount();
  ASSERT_GT(before, 0);

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("send " + std::to_string(i + 1));
    ASSERT_EQ(SendResult::kSent, SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), true,
                                                         payload.data(), payload.size(), 0}));
    // A socket kept for the next send would show here as one descriptor more.
    EXPECT_EQ(OpenDescriptorCount(), before);
    ASSERT_TRUE(Next(receiver).has_value());
  }
  EXPECT_EQ(SendResult::kSent,
            SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), false, nullptr, 16, 0}));
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(SendOverSocket, NoSocketReturnsFalseAndSendsNothing) {
  test::LoopbackSocket receiver;
  ASSERT_TRUE(receiver.Bound());
  const Bytes payload = Pattern(kShortCommandSize);
  const int before = OpenDescriptorCount();
  {
    NoFreeDescriptors limit;
    ASSERT_TRUE(limit.Active());
    const int probe = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (probe >= 0) ::close(probe);
    ASSERT_LT(probe, 0) << "the lowered limit still lets a socket be created";

    EXPECT_EQ(SendResult::kNoSocket,
              SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), false, payload.data(),
                                      payload.size(), 0}));
    EXPECT_EQ(SendResult::kNoSocket,
              SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), true, nullptr, 16, 0}));
    // Through the routines too. Null data, so that nothing reaches the unit
    // port even if a socket were made.
    EXPECT_FALSE(Send16(nullptr, Ip(127, 0, 0, 1)));
    EXPECT_FALSE(Send320(nullptr, Ip(127, 0, 0, 1)));
    EXPECT_FALSE(Send604(nullptr, Ip(127, 0, 0, 1)));
    EXPECT_FALSE(Send1052(nullptr, Ip(127, 0, 0, 1)));
    EXPECT_FALSE(SendVariable(Ip(127, 0, 0, 1), nullptr, kSetNetworkSize));
  }
  EXPECT_EQ(OpenDescriptorCount(), before);

  const Bytes marker = {0x4D, 0x4B};
  ASSERT_EQ(SendResult::kSent, SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), false,
                                                       marker.data(), marker.size(), 0}));
  const auto got = Next(receiver);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->bytes, marker) << "a datagram left while no socket could be made";
}

TEST(SendOverSocket, RoutinesWithNullDataSucceedAndLeaveNoDescriptor) {
  const int before = OpenDescriptorCount();
  EXPECT_TRUE(Send16(nullptr, Ip(127, 0, 0, 1)));
  EXPECT_TRUE(Send320(nullptr, Ip(127, 0, 0, 1)));
  EXPECT_TRUE(Send604(nullptr, Ip(127, 0, 0, 1)));
  EXPECT_TRUE(Send1052(nullptr, Ip(127, 0, 0, 1)));
  EXPECT_TRUE(SendVariable(Ip(127, 0, 0, 1), nullptr, kSetNetworkSize));
  EXPECT_EQ(OpenDescriptorCount(), before);
}

}  // namespace
}  // namespace tesk
