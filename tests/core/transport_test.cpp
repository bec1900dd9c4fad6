// SPDX-License-Identifier: MIT

#include "protocol/transport.h"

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
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "protocol/announce.h"
#include "protocol/interfaces.h"
#include "protocol/messages.h"
#include "protocol/send_recorder.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk {
namespace {

using unitwire::Bytes;
using unitwire::Ip;

// ---------------------------------------------------------------------------
// What the routines hand to the primitive, seen through a replacement.

// The recorder of the running test.
SendRecorder* g_recorder = nullptr;

std::vector<RecordedSend> Handed() { return g_recorder->All(); }

// What the primitive answers, one result per datagram in turn; the last one
// again once they run out.
void AnswerInTurn(std::vector<SendResult> results) {
  g_recorder->SetAnswer([results](const RecordedSend&, std::size_t turn) {
    return results[std::min(turn, results.size() - 1)];
  });
}

// The interface list the routines see.
std::vector<InterfaceEntry> g_interfaces;
std::vector<InterfaceEntry> ListedInterfaces() { return g_interfaces; }

// A payload whose every byte differs from its neighbours, so that a send of
// the wrong length or from the wrong place shows.
Bytes Pattern(std::size_t size) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return b;
}

class RoutineTest : public ::testing::Test {
 protected:
  RoutineTest() : m_interfaces(&ListedInterfaces) {
    g_recorder = &m_recorder;
    g_interfaces.clear();
  }
  ~RoutineTest() override {
    g_recorder = nullptr;
    g_interfaces.clear();
  }

 private:
  SendRecorder m_recorder{SendRecorder::Interfaces::kUntouched};
  ScopedInterfaceLister m_interfaces;
};

using Routine = bool (*)(const std::uint8_t* data, std::uint32_t address);

bool SendNetworkSized(const std::uint8_t* data, std::uint32_t address) {
  return SendVariable(address, data, kSetNetworkSize);
}
bool SendRebootSized(const std::uint8_t* data, std::uint32_t address) {
  return SendVariable(address, data, kShortCommandSize);
}

struct RoutineCase {
  const char* name;
  Routine send;
  std::size_t length;
  std::uint32_t address;
  std::uint32_t expectedAddress;
  bool expectedBroadcast;
};

const std::uint32_t kUnit = Ip(192, 168, 1, 20);
const std::uint32_t kDirected = Ip(192, 168, 1, 255);
const std::uint32_t kLowOctetsOnly = Ip(0, 0, 0, 1);  // not the "no address" value
const std::uint32_t kAlmostBroadcast = Ip(255, 255, 255, 254);

const RoutineCase kRoutineCases[] = {
    {"send16 unicast", &Send16, 16, kUnit, kUnit, true},
    {"send16 no address", &Send16, 16, kAddressAny, kAddressBroadcast, true},
    {"send16 broadcast", &Send16, 16, kAddressBroadcast, kAddressBroadcast, true},
    {"send16 directed broadcast", &Send16, 16, kDirected, kDirected, true},
    {"send16 0.0.0.1", &Send16, 16, kLowOctetsOnly, kLowOctetsOnly, true},
    {"send320 unicast", &Send320, 320, kUnit, kUnit, true},
    {"send320 no address", &Send320, 320, kAddressAny, kAddressBroadcast, true},
    {"send320 broadcast", &Send320, 320, kAddressBroadcast, kAddressBroadcast, true},
    {"send604 unicast", &Send604, 604, kUnit, kUnit, true},
    {"send604 no address", &Send604, 604, kAddressAny, kAddressBroadcast, true},
    {"send604 broadcast", &Send604, 604, kAddressBroadcast, kAddressBroadcast, true},
    {"send1052 unicast", &Send1052, 1052, kUnit, kUnit, false},
    {"send1052 no address", &Send1052, 1052, kAddressAny, kAddressBroadcast, true},
    // Without permission the system refuses a limited broadcast outright.
    {"send1052 broadcast", &Send1052, 1052, kAddressBroadcast, kAddressBroadcast, true},
    {"send1052 directed broadcast", &Send1052, 1052, kDirected, kDirected, false},
    {"send1052 0.0.0.1", &Send1052, 1052, kLowOctetsOnly, kLowOctetsOnly, false},
    {"variable 266 unicast", &SendNetworkSized, 266, kUnit, kUnit, false},
    {"variable 266 no address", &SendNetworkSized, 266, kAddressAny, kAddressBroadcast, true},
    {"variable 266 broadcast", &SendNetworkSized, 266, kAddressBroadcast, kAddressBroadcast, true},
    {"variable 266 255.255.255.254", &SendNetworkSized, 266, kAlmostBroadcast, kAlmostBroadcast,
     false},
    {"variable 16 unicast", &SendRebootSized, 16, kUnit, kUnit, false},
    {"variable 16 broadcast", &SendRebootSized, 16, kAddressBroadcast, kAddressBroadcast, true},
    {"variable 16 0.0.0.1", &SendRebootSized, 16, kLowOctetsOnly, kLowOctetsOnly, false},
};

TEST_F(RoutineTest, EachRoutineSendsItsLengthToItsDestination) {
  const Bytes payload = Pattern(kZoneTableLongSize);
  for (const RoutineCase& c : kRoutineCases) {
    SCOPED_TRACE(c.name);
    g_recorder->Clear();
    EXPECT_TRUE(c.send(payload.data(), c.address));
    ASSERT_EQ(Handed().size(), 1u);
    const auto handed = Handed();
    const RecordedSend& h = handed[0];
    EXPECT_EQ(h.address, c.expectedAddress);
    EXPECT_EQ(h.port, 11110);
    EXPECT_EQ(h.broadcast, c.expectedBroadcast);
    EXPECT_EQ(h.bytes.size(), c.length);
    EXPECT_EQ(h.interfaceIndex, 0u);  // no interface listed: the routing table picks
    ASSERT_TRUE(h.hasData);
    EXPECT_EQ(h.bytes, Bytes(payload.begin(), payload.begin() + c.length));
  }
}

TEST_F(RoutineTest, DiscoveryIsTheSeventySixByteRequestToTheLimitedBroadcast) {
  EXPECT_TRUE(SendDiscovery());
  ASSERT_EQ(Handed().size(), 1u);
  const auto handed = Handed();
  const RecordedSend& h = handed[0];
  EXPECT_EQ(h.address, kAddressBroadcast);
  EXPECT_EQ(h.port, 11110);
  EXPECT_TRUE(h.broadcast);
  Bytes expected = {
      0x03, 0x00,  // type 3, little-endian
  };
  expected.resize(76, 0x00);  // bytes 2-75: zero
  EXPECT_EQ(h.bytes, expected);
}

// A routine may skip the primitive for a null pointer or hand it on without
// data; either way nothing is sent and the caller sees success.
TEST_F(RoutineTest, NullDataSendsNothingAndSucceeds) {
  for (const RoutineCase& c : kRoutineCases) {
    SCOPED_TRACE(c.name);
    g_recorder->Clear();
    EXPECT_TRUE(c.send(nullptr, c.address));
    for (const RecordedSend& h : Handed()) {
      EXPECT_FALSE(h.hasData);
      EXPECT_TRUE(h.bytes.empty());
    }
  }
}

TEST_F(RoutineTest, NoSocketMakesEveryRoutineReturnFalse) {
  AnswerInTurn({SendResult::kNoSocket});
  const Bytes payload = Pattern(kZoneTableLongSize);
  for (const RoutineCase& c : kRoutineCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.send(payload.data(), c.address));
  }
  EXPECT_FALSE(SendDiscovery());
  EXPECT_EQ(BroadcastDiscovery(), SendResult::kNoSocket);
}

TEST_F(RoutineTest, TheInnermostRecorderRecordsAndTakeForgets) {
  EXPECT_TRUE(SendDiscovery());
  {
    SendRecorder inner(SendRecorder::Interfaces::kUntouched);
    EXPECT_TRUE(SendDiscoveryTo(0x0100000A));
    const auto taken = inner.Take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].address, 0x0100000Au);
    EXPECT_TRUE(inner.All().empty());
  }
  EXPECT_TRUE(SendDiscovery());
  const auto outer = Handed();
  ASSERT_EQ(outer.size(), 2u) << "the outer recorder saw the inner one's send, or lost its own";
  EXPECT_EQ(outer[0].address, kAddressBroadcast);
  EXPECT_EQ(outer[1].address, kAddressBroadcast);
}

TEST_F(RoutineTest, ReplacementEndsWithItsScope) {
  {
    ScopedSendPrimitive inner(+[](const Datagram&) { return SendResult::kNoSocket; });
    EXPECT_FALSE(SendDiscovery());
  }
  EXPECT_TRUE(SendDiscovery());
  EXPECT_EQ(Handed().size(), 1u);  // only the send after the inner scope reached us
}

// ---------------------------------------------------------------------------
// A limited broadcast goes once by every interface that can carry it.

constexpr unsigned kUpBroadcast = IFF_UP | IFF_BROADCAST | IFF_RUNNING;

InterfaceEntry Entry(const char* name, unsigned index, int family, unsigned flags) {
  return InterfaceEntry{name, index, family, flags};
}

struct InterfaceCase {
  const char* name;
  std::vector<InterfaceEntry> listed;
  std::vector<unsigned> expected;  // the interfaces a broadcast leaves by, in order; {0}: one, left
                                   // to the routing table
};

const std::vector<InterfaceCase>& InterfaceCases() {
  static const std::vector<InterfaceCase> cases = {
      {"none found", {}, {0}},
      {"only loopback",
       {Entry("lo", 1, AF_INET, IFF_UP | IFF_LOOPBACK | IFF_RUNNING),
        Entry("lo", 1, AF_INET6, IFF_UP | IFF_LOOPBACK)},
       {0}},
      {"one",
       {Entry("lo", 1, AF_INET, IFF_UP | IFF_LOOPBACK), Entry("eth0", 2, AF_INET, kUpBroadcast)},
       {2}},
      {"several, in the order listed",
       {Entry("eth1", 3, AF_PACKET, kUpBroadcast), Entry("eth1", 3, AF_INET, kUpBroadcast),
        Entry("eth0", 2, AF_INET, kUpBroadcast), Entry("wlan0", 7, AF_INET, kUpBroadcast)},
       {3, 2, 7}},
      {"an interface with two addresses goes once",
       {Entry("eth0", 2, AF_INET, kUpBroadcast), Entry("eth0", 2, AF_INET, kUpBroadcast),
        Entry("eth1", 3, AF_INET, kUpBroadcast)},
       {2, 3}},
      {"loopback skipped even if it claims broadcast",
       {Entry("lo", 1, AF_INET, IFF_UP | IFF_LOOPBACK | IFF_BROADCAST),
        Entry("eth0", 2, AF_INET, kUpBroadcast), Entry("eth1", 3, AF_INET, kUpBroadcast)},
       {2, 3}},
      {"down skipped",
       {Entry("eth0", 2, AF_INET, IFF_BROADCAST), Entry("eth1", 3, AF_INET, kUpBroadcast),
        Entry("eth2", 4, AF_INET, IFF_BROADCAST | IFF_RUNNING)},
       {3}},
      {"every one down", {Entry("eth0", 2, AF_INET, IFF_BROADCAST)}, {0}},
      {"no broadcast (a VPN tunnel) skipped",
       {Entry("tun0", 5, AF_INET, IFF_UP | IFF_POINTOPOINT | IFF_RUNNING),
        Entry("eth0", 2, AF_INET, kUpBroadcast), Entry("eth1", 3, AF_INET, kUpBroadcast)},
       {2, 3}},
      {"IPv6 or link only skipped",
       {Entry("eth0", 2, AF_INET6, kUpBroadcast), Entry("eth1", 3, AF_PACKET, kUpBroadcast),
        Entry("eth2", 4, AF_INET, kUpBroadcast), Entry("eth3", 6, AF_UNSPEC, kUpBroadcast)},
       {4}},
      {"no index skipped",
       {Entry("gone", 0, AF_INET, kUpBroadcast), Entry("eth0", 2, AF_INET, kUpBroadcast)},
       {2}},
  };
  return cases;
}

TEST_F(RoutineTest, ABroadcastLeavesOnceByEveryInterfaceThatCanCarryIt) {
  const Bytes payload = Pattern(kZoneTableLongSize);
  for (const InterfaceCase& ic : InterfaceCases()) {
    g_interfaces = ic.listed;
    for (const RoutineCase& c : kRoutineCases) {
      SCOPED_TRACE(std::string(ic.name) + ", " + c.name);
      g_recorder->Clear();
      EXPECT_TRUE(c.send(payload.data(), c.address));
      // Unicast and directed broadcasts are the routing table's affair.
      const std::vector<unsigned> expected =
          c.expectedAddress == kAddressBroadcast ? ic.expected : std::vector<unsigned>{0};
      std::vector<unsigned> left;
      for (const RecordedSend& h : Handed()) {
        left.push_back(h.interfaceIndex);
        // Every copy is the same datagram.
        EXPECT_EQ(h.address, c.expectedAddress);
        EXPECT_EQ(h.port, 11110);
        EXPECT_EQ(h.broadcast, c.expectedBroadcast);
        EXPECT_EQ(h.bytes, Bytes(payload.begin(), payload.begin() + c.length));
      }
      EXPECT_EQ(left, expected);
    }
    SCOPED_TRACE(std::string(ic.name) + ", discovery");
    g_recorder->Clear();
    EXPECT_EQ(BroadcastDiscovery(), SendResult::kSent);
    std::vector<unsigned> left;
    for (const RecordedSend& h : Handed()) {
      left.push_back(h.interfaceIndex);
      EXPECT_EQ(h.bytes.size(), 76u);
      EXPECT_EQ(h.address, kAddressBroadcast);
    }
    EXPECT_EQ(left, ic.expected);
  }
}

// The copies' results combine: a routine fails only when no copy got a
// socket, and the discovery has left when any copy did.
TEST_F(RoutineTest, TheCopiesResultsCombine) {
  using R = SendResult;
  struct Case {
    const char* name;
    std::vector<R> perCopy;  // the primitive's answers for the three copies
    R discovery;
  };
  const Case cases[] = {
      {"all left", {R::kSent, R::kSent, R::kSent}, R::kSent},
      {"one left", {R::kNotSent, R::kNoSocket, R::kSent}, R::kSent},
      {"the first left", {R::kSent, R::kNotSent, R::kNotSent}, R::kSent},
      {"none left", {R::kNotSent, R::kNotSent, R::kNotSent}, R::kNotSent},
      {"some had no socket", {R::kNoSocket, R::kNotSent, R::kNoSocket}, R::kNotSent},
      {"none had a socket", {R::kNoSocket, R::kNoSocket, R::kNoSocket}, R::kNoSocket},
  };
  g_interfaces = {Entry("eth0", 2, AF_INET, kUpBroadcast), Entry("eth1", 3, AF_INET, kUpBroadcast),
                  Entry("eth2", 4, AF_INET, kUpBroadcast)};
  const Bytes payload = Pattern(kZoneTableLongSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerInTurn(c.perCopy);
    g_recorder->Clear();
    EXPECT_EQ(BroadcastDiscovery(), c.discovery);
    EXPECT_EQ(Handed().size(), 3u);
    g_recorder->Clear();
    EXPECT_EQ(SendDiscovery(), c.discovery != R::kNoSocket);
    for (const RoutineCase& rc : kRoutineCases) {
      if (rc.expectedAddress != kAddressBroadcast) continue;
      SCOPED_TRACE(rc.name);
      g_recorder->Clear();
      EXPECT_EQ(rc.send(payload.data(), rc.address), c.discovery != R::kNoSocket);
      EXPECT_EQ(Handed().size(), 3u) << "a copy was skipped after a failed one";
    }
  }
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

// A status request built from a unit's announce: the identifier is copied
// byte for byte and the destination is the announced address.
TEST_F(RoutineTest, StatusRequestGoesToTheAnnouncedAddressWithItsIdentifier) {
  struct Case {
    const char* name;
    std::uint32_t announced;
    std::uint32_t expectedDestination;
  };
  const Case cases[] = {
      {"unit with an address", Ip(192, 168, 1, 20), Ip(192, 168, 1, 20)},
      {"unit without an address", Ip(0, 0, 0, 0), Ip(255, 255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_recorder->Clear();
    unitwire::AnnounceFields fields;
    fields.address = c.announced;
    fields.unitId = {0xA1, 0xA2, 0xA3, 0xA4, 0xB1, 0xB2, 0xB3, 0xB4, 0xC1, 0xC2, 0xC3, 0xC4};
    const Bytes announce = unitwire::AnnounceBytes(fields);

    const auto command =
        BuildShortCommand(MSG_GET_STATUS, DecodeAnnounce(announce.data(), announce.size())->unitId);
    Send16(command.data(), ReadAddress(&announce[announce::kAddress]));

    ASSERT_EQ(Handed().size(), 1u);
    EXPECT_EQ(Handed()[0].address, c.expectedDestination);
    EXPECT_EQ(Handed()[0].port, 11110);
    const Bytes expected = {
        0x31, 0x00,              // type 49
        0x00, 0x00,              // zero
        0xA1, 0xA2, 0xA3, 0xA4,  // identifier word 1, announce bytes 52-55
        0xB1, 0xB2, 0xB3, 0xB4,  // word 2, bytes 56-59
        0xC1, 0xC2, 0xC3, 0xC4,  // word 3, bytes 60-63
    };
    EXPECT_EQ(Handed()[0].bytes, expected);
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
