// SPDX-License-Identifier: MIT

// Sending on Linux itself: the system's interface list, and the real send
// primitive on loopback, with the descriptors it opens counted in
// /proc/self/fd and none to be had under a lowered RLIMIT_NOFILE.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "protocol/interfaces.h"
#include "protocol/messages.h"
#include "protocol/transport.h"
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

// The list as the system gives it, run through the same selection: what
// this machine holds is unknown, but loopback is never among the chosen.
TEST(BroadcastInterfaces, TheSystemsListNeverYieldsLoopback) {
  const std::vector<InterfaceEntry> listed = ListSystemInterfaces();
  ASSERT_FALSE(listed.empty()) << "getifaddrs listed nothing, not even loopback";
  bool sawLoopback = false;
  for (const InterfaceEntry& e : listed) {
    // Another program may take an interface away meanwhile (a namespace
    // being torn down); what is still there must carry its own index.
    const unsigned now = ::if_nametoindex(e.name.c_str());
    if (now != 0) {
      EXPECT_EQ(e.index, now) << e.name;
    }
    if ((e.flags & IFF_LOOPBACK) != 0) sawLoopback = true;
  }
  EXPECT_TRUE(sawLoopback);
  for (const BroadcastInterface& b : BroadcastInterfaces(listed)) {
    const auto entry = std::find_if(listed.begin(), listed.end(),
                                    [&](const InterfaceEntry& e) { return e.index == b.index; });
    ASSERT_NE(entry, listed.end());
    EXPECT_EQ(entry->flags & IFF_LOOPBACK, 0u) << b.name;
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

// A socket bound to 127.0.0.1 on a port the system picks.
class LoopbackReceiver {
 public:
  LoopbackReceiver() {
    m_fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = Ip(127, 0, 0, 1);
    at.sin_port = 0;
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
      socklen_t len = sizeof at;
      if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &len) == 0) {
        m_port = ntohs(at.sin_port);
      }
    }
  }
  ~LoopbackReceiver() {
    if (m_fd >= 0) ::close(m_fd);
  }
  LoopbackReceiver(const LoopbackReceiver&) = delete;
  LoopbackReceiver& operator=(const LoopbackReceiver&) = delete;

  bool Ready() const { return m_fd >= 0 && m_port != 0; }
  std::uint16_t Port() const { return m_port; }

  // The next datagram, or nothing when none arrives before the deadline.
  std::optional<Received> Next(std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(deadline.count())) != 1) return std::nullopt;
    std::uint8_t buffer[2048];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n =
        ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return std::nullopt;
    return Received{Bytes(buffer, buffer + n), from.sin_addr.s_addr};
  }

 private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
};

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

TEST(SendOverSocket, BytesArriveExactly) {
  LoopbackReceiver receiver;
  ASSERT_TRUE(receiver.Ready());
  const Bytes payload = Pattern(kZoneTableLongSize);
  const std::size_t lengths[] = {kShortCommandSize, kDiscoverSize,  kSetNetworkSize,
                                 kSetNtpSize,       kZoneTableSize, kZoneTableLongSize};
  for (const bool broadcast : {false, true}) {
    for (const std::size_t length : lengths) {
      SCOPED_TRACE("length " + std::to_string(length) + (broadcast ? ", broadcast" : ""));
      ASSERT_EQ(SendResult::kSent, SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(),
                                                           broadcast, payload.data(), length, 0}));
      const auto got = receiver.Next();
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(got->bytes, Bytes(payload.begin(), payload.begin() + length));
      EXPECT_EQ(got->sourceAddress, Ip(127, 0, 0, 1));
    }
  }
}

// Asked to leave by an interface, the datagram goes by that one; and a
// datagram the system refuses is reported as not sent.
TEST(SendOverSocket, LeavesByTheInterfaceAskedFor) {
  LoopbackReceiver receiver;
  ASSERT_TRUE(receiver.Ready());
  const unsigned loopback = ::if_nametoindex("lo");
  ASSERT_NE(loopback, 0u);
  const Bytes payload = Pattern(kShortCommandSize);
  EXPECT_EQ(SendResult::kSent, SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), true,
                                                       payload.data(), payload.size(), loopback}));
  const auto got = receiver.Next();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->bytes, payload);

  // An index that names no interface: refused, but a socket was made.
  const unsigned missing = 999999;
  ASSERT_EQ(::if_indextoname(missing, std::string(IF_NAMESIZE, '\0').data()), nullptr);
  EXPECT_EQ(SendResult::kNotSent,
            SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), true, payload.data(),
                                    payload.size(), missing}));
  EXPECT_FALSE(receiver.Next(std::chrono::milliseconds(100)).has_value());
}

TEST(SendOverSocket, NullDataSendsNothingAndSucceeds) {
  LoopbackReceiver receiver;
  ASSERT_TRUE(receiver.Ready());
  EXPECT_EQ(SendResult::kSent,
            SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), false, nullptr, 16, 0}));
  // Loopback delivers before sendto returns, so a marker sent afterwards is
  // the first thing to arrive unless the null send put something on the wire.
  const Bytes marker = {0x4D, 0x4B};
  ASSERT_EQ(SendResult::kSent, SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), false,
                                                       marker.data(), marker.size(), 0}));
  const auto got = receiver.Next();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->bytes, marker);
}

TEST(SendOverSocket, EverySendClosesItsOwnSocket) {
  LoopbackReceiver receiver;
  ASSERT_TRUE(receiver.Ready());
  const Bytes payload = Pattern(kShortCommandSize);
  const int before = OpenDescriptorCount();
  ASSERT_GT(before, 0);

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("send " + std::to_string(i + 1));
    ASSERT_EQ(SendResult::kSent, SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), true,
                                                         payload.data(), payload.size(), 0}));
    // A socket kept for the next send would show here as one descriptor more.
    EXPECT_EQ(OpenDescriptorCount(), before);
    ASSERT_TRUE(receiver.Next().has_value());
  }
  EXPECT_EQ(SendResult::kSent,
            SendOverSocket(Datagram{Ip(127, 0, 0, 1), receiver.Port(), false, nullptr, 16, 0}));
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(SendOverSocket, NoSocketReturnsFalseAndSendsNothing) {
  LoopbackReceiver receiver;
  ASSERT_TRUE(receiver.Ready());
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
  const auto got = receiver.Next();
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
