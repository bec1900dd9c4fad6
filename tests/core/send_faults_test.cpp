// SPDX-License-Identifier: MIT

// The send routines over the real socket layer when the system refuses:
// no descriptor left for a socket, and no route for the limited broadcast.
//
// Each case runs in a child process with a network namespace of its own and
// only loopback up, where a socket bound to the unit port sees whatever the
// routines manage to send.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "protocol/messages.h"
#include "protocol/transport.h"
#include "tests/support/private_network.h"
#include "tools/unitwire/unit_blocks.h"

namespace {

using tesk::test::ChildReport;
using tesk::unitwire::Ip;

const std::uint32_t kLoopback = Ip(127, 0, 0, 1);

// A datagram big enough for every routine, its first byte naming the case.
std::vector<std::uint8_t> Payload(std::uint8_t tag) {
  std::vector<std::uint8_t> bytes(tesk::kZoneTableLongSize, 0x5A);
  bytes[0] = tag;
  return bytes;
}

struct SendCase {
  const char* name;
  std::size_t length;  // what arrives when it goes out
  std::function<bool(const std::uint8_t*, std::uint32_t)> send;
};

// Every routine, each given the destination under test (the discovery
// request always goes to the limited broadcast, whatever is given).
std::vector<SendCase> AllRoutines() {
  return {
      {"Send16", 16, [](const std::uint8_t* d, std::uint32_t a) { return tesk::Send16(d, a); }},
      {"Send320", 320, [](const std::uint8_t* d, std::uint32_t a) { return tesk::Send320(d, a); }},
      {"Send604", 604, [](const std::uint8_t* d, std::uint32_t a) { return tesk::Send604(d, a); }},
      {"Send1052", 1052,
       [](const std::uint8_t* d, std::uint32_t a) { return tesk::Send1052(d, a); }},
      {"SendVariable(266)", 266,
       [](const std::uint8_t* d, std::uint32_t a) { return tesk::SendVariable(a, d, 266); }},
      {"SendDiscovery", 76,
       [](const std::uint8_t*, std::uint32_t) { return tesk::SendDiscovery(); }},
  };
}

// A non-blocking socket on the unit port of the child's namespace.
int BindUnitPort(ChildReport& report) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, IPPROTO_UDP);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(tesk::kUnitPort);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  report.Check(fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0,
               "cannot bind the unit port in the namespace");
  return fd;
}

// Everything queued on the socket: the length of each datagram.
std::vector<std::size_t> Drain(int fd) {
  std::vector<std::size_t> lengths;
  std::array<std::uint8_t, 2048> buffer;
  ssize_t n;
  while ((n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT)) >= 0) {
    lengths.push_back(static_cast<std::size_t>(n));
  }
  return lengths;
}

// Waits briefly for one datagram (loopback delivers at once; this only
// absorbs scheduling).
std::vector<std::size_t> DrainAfterSend(int fd) {
  for (int i = 0; i < 200; ++i) {
    std::vector<std::size_t> got = Drain(fd);
    if (!got.empty()) return got;
    ::usleep(1000);
  }
  return {};
}

// The lowest descriptor the next socket would get.
int LowestFreeDescriptor() {
  const int fd = ::fcntl(0, F_DUPFD, 0);
  if (fd >= 0) ::close(fd);
  return fd;
}

void RunChild(const std::function<void(ChildReport&)>& body) {
  bool skipped = false;
  const std::string failures = tesk::test::RunInPrivateNetwork(body, &skipped);
  if (skipped) GTEST_SKIP() << "no network namespace: " << failures;
  EXPECT_EQ(failures, "");
}

TEST(SendFaults, NoDescriptorLeftEveryRoutineReturnsFalseAndSendsNothing) {
  RunChild([](ChildReport& report) {
    std::string why;
    report.Check(tesk::test::RouteBroadcastOverLoopback(&why), why);
    const int port = BindUnitPort(report);
    const auto payload = Payload(0xA1);
    const auto routines = AllRoutines();

    // With descriptors to spare every routine's datagram arrives, to the
    // unit and by broadcast alike: the socket below would see any send.
    for (const SendCase& c : routines) {
      for (const std::uint32_t to : {kLoopback, tesk::kAddressAny}) {
        report.Check(c.send(payload.data(), to), std::string(c.name) + " failed with descriptors");
        const auto got = DrainAfterSend(port);
        report.Check(got == std::vector<std::size_t>{c.length},
                     std::string(c.name) + " did not arrive with descriptors to spare");
      }
    }

    // No descriptor left: the limit is the lowest free one.
    const int lowest = LowestFreeDescriptor();
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    rlimit tiny = saved;
    tiny.rlim_cur = static_cast<rlim_t>(lowest);
    report.Check(::setrlimit(RLIMIT_NOFILE, &tiny) == 0, "cannot lower the descriptor limit");
    report.Check(::socket(AF_INET, SOCK_DGRAM, 0) < 0 && errno == EMFILE,
                 "a socket can still be created under the limit");
    std::vector<std::string> returnedTrue;
    for (const SendCase& c : routines) {
      for (const std::uint32_t to : {kLoopback, tesk::kAddressAny, tesk::kAddressBroadcast}) {
        if (c.send(payload.data(), to)) returnedTrue.push_back(c.name);
      }
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);

    for (const std::string& name : returnedTrue) {
      report.Check(false, name + " returned true without a socket");
    }
    report.Check(Drain(port).empty(), "something was sent without a socket");
    report.Check(LowestFreeDescriptor() == lowest, "a descriptor was left open");

    // Once descriptors are back, the next send goes out as before.
    report.Check(tesk::Send16(payload.data(), kLoopback), "Send16 failed after the limit lifted");
    report.Check(DrainAfterSend(port) == std::vector<std::size_t>{16},
                 "no datagram after the limit lifted");
    ::close(port);
  });
}

// Captures what the process writes to standard output and error.
class CapturedOutput {
 public:
  CapturedOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    m_file = std::tmpfile();
    m_savedOut = ::dup(1);
    m_savedErr = ::dup(2);
    ::dup2(fileno(m_file), 1);
    ::dup2(fileno(m_file), 2);
  }
  std::string Finish() {
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(m_savedOut, 1);
    ::dup2(m_savedErr, 2);
    ::close(m_savedOut);
    ::close(m_savedErr);
    std::string text;
    std::rewind(m_file);
    int c;
    while ((c = std::fgetc(m_file)) != EOF) text.push_back(static_cast<char>(c));
    std::fclose(m_file);
    return text;
  }

 private:
  std::FILE* m_file;
  int m_savedOut;
  int m_savedErr;
};

TEST(SendFaults, NoRouteForTheBroadcastFailsSilently) {
  RunChild([](ChildReport& report) {
    const int port = BindUnitPort(report);
    const auto payload = Payload(0xB2);
    const auto routines = AllRoutines();

    // Only loopback is up and nothing routes 255.255.255.255: every send to
    // the broadcast fails in the system, and the routine says nothing.
    CapturedOutput output;
    std::vector<std::string> returnedFalse;
    for (const SendCase& c : routines) {
      for (const std::uint32_t to : {tesk::kAddressAny, tesk::kAddressBroadcast}) {
        if (!c.send(payload.data(), to)) returnedFalse.push_back(c.name);
      }
    }
    const std::string printed = output.Finish();
    for (const std::string& name : returnedFalse) {
      report.Check(false, name + " returned false although a socket was made");
    }
    report.Check(printed.empty(), "a failed broadcast printed: " + printed);
    report.Check(Drain(port).empty(), "a broadcast arrived without a route");

    // A unit with an address of its own is still reached.
    for (const SendCase& c : routines) {
      if (c.length == 76) continue;  // the discovery request has no unit
      report.Check(c.send(payload.data(), kLoopback), std::string(c.name) + " to a unit failed");
      report.Check(DrainAfterSend(port) == std::vector<std::size_t>{c.length},
                   std::string(c.name) + " to a unit did not arrive");
    }

    // The same broadcasts do arrive once a route exists, so the silence
    // above came from the missing route.
    std::string why;
    report.Check(tesk::test::RouteBroadcastOverLoopback(&why), why);
    for (const SendCase& c : routines) {
      report.Check(c.send(payload.data(), tesk::kAddressAny), std::string(c.name) + " failed");
      report.Check(DrainAfterSend(port) == std::vector<std::size_t>{c.length},
                   std::string(c.name) + " did not arrive over the broadcast route");
    }
    ::close(port);
  });
}

}  // namespace
