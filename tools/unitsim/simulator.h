// SPDX-License-Identifier: MIT

// The simulator's network side: one socket per unit address and one
// wildcard socket for broadcasts, all on the unit port, in one event loop.
//
// Every datagram received is logged as one JSON line. Replies leave from the
// unit's own socket (from the wildcard socket for a unit without an address
// of its own) to the sender's address, on the reply port, after the unit's
// reply delay.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "protocol/transport.h"
#include "tools/unitsim/fleet.h"

namespace tesk::sim {

struct SimulatorOptions {
  std::uint16_t port = kUnitPort;  // 0: any free port, announced in the ready line
  std::uint16_t replyPort = 0;     // 0: the unit port
  // Destinations that count as a broadcast when they reach the wildcard
  // socket, besides 255.255.255.255 (loopback has no broadcast, so tests
  // stand one address in for it).
  std::vector<std::uint32_t> broadcastAliases;
  std::FILE* log = stdout;
  int lifetimeSeconds = 0;  // 0: run until SIGINT or SIGTERM
  // Read on SIGUSR1, so that a test can change a unit while it runs: one
  // command a line, "unlock MAC" or "lock MAC" (the unit's status reply
  // then says it is not locked, or locked). Empty: SIGUSR1 is ignored.
  std::string controlFile;
  // Replies that fall due together leave as a plant's units answer over a
  // fast link: many per system call, each from its unit's own address,
  // and the simulator waits for room to send rather than for a timer.
  // Each such burst is logged with the rate it reached.
  bool burst = false;
  // Threads that send a burst side by side, each a contiguous share of it
  // (a share is never smaller than 128 replies).
  std::size_t burstSenders = 1;
};

class Simulator {
 public:
  Simulator(std::vector<SimUnit> units, SimulatorOptions options);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Binds the sockets. A unit address that cannot be bound is logged as a
  // warning (that unit then hears only broadcasts); failing to bind the
  // wildcard socket is an error, returned in `error`.
  bool Open(std::string* error);

  // Serves until SIGINT, SIGTERM or the lifetime ends. Returns the exit code.
  int Run();

  // Public only for the heap's ordering function.
  struct PendingReply {
    long long dueUs;            // on the simulator's clock, in microseconds
    std::uint64_t order;        // keeps replies of equal due time in order
    std::uint32_t fromAddress;  // the unit's address when it was asked
    std::uint32_t toAddress;
    unitwire::Bytes bytes;
  };

 private:
  struct Endpoint {
    int fd = -1;
    std::uint32_t address = 0;  // 0 for the wildcard socket
  };
  int BindSocket(std::uint32_t address, std::uint16_t port, std::string* error);
  void AttachUnitAddress(std::uint32_t address);
  void DetachUnitAddress(std::uint32_t address);
  void Receive(Endpoint endpoint);  // a copy: handling may close the socket
  void Handle(const std::uint8_t* data, std::size_t length, std::uint32_t from,
              std::uint16_t fromPort, std::uint32_t to, bool broadcast);
  void SendDue(long long nowUs);
  void SendBurst(std::vector<PendingReply>& due);
  int SocketFor(std::uint32_t address) const;
  long long NowUs() const;  // since Open
  void LogLine(const std::string& line);
  void ApplyControl();

  std::vector<SimUnit> m_units;
  SimulatorOptions m_options;
  int m_epoll = -1;
  int m_signals = -1;
  Endpoint m_wildcard;
  std::map<std::uint32_t, Endpoint> m_byAddress;  // unit sockets by bound address
  std::map<std::uint32_t, int> m_unitsAt;         // how many units hold each address
  std::vector<PendingReply> m_pending;            // a heap ordered by due time
  std::uint64_t m_nextOrder = 0;
  long long m_startUs = 0;
};

}  // namespace tesk::sim
