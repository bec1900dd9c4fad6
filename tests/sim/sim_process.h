// SPDX-License-Identifier: MIT

// Runs the simulator as a child process on loopback and talks to it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/unitwire/unit_blocks.h"

namespace tesk::sim::test {

using tesk::unitwire::Bytes;

// Loopback has no broadcast: the simulator is told to take datagrams to this
// address (which no unit holds) as broadcasts.
constexpr const char* kBroadcastAlias = "127.0.0.1";

// A datagram that reached the test's reply socket.
struct Received {
  Bytes bytes;
  std::uint32_t from;  // address as held
  std::uint16_t fromPort;
};

class SimProcess {
 public:
  // Starts unitsim with `args` (plus the loopback options) and waits for
  // its ready line. Check Started() before going on.
  explicit SimProcess(std::vector<std::string> args);
  ~SimProcess();  // ends the child (by its PID) if it still runs
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  bool Started() const { return m_port != 0; }
  std::uint16_t Port() const { return m_port; }
  const std::string& Output() const { return m_output; }  // everything read so far

  // Sends to the simulator's port at `address` (dotted text).
  void Send(const Bytes& bytes, const char* address = kBroadcastAlias);
  void Broadcast(const Bytes& bytes) { Send(bytes, kBroadcastAlias); }

  // The next datagram at the reply socket, within the deadline.
  std::optional<Received> Receive(int timeoutMs = 3000);

  // The next log line of the simulator, within the deadline.
  std::optional<nlohmann::json> NextLogLine(int timeoutMs = 3000);

  // Sends `signal` to the child, by its PID.
  void Signal(int signal);

  // Sends SIGTERM and waits for the exit code (-1 on timeout or signal).
  int Terminate(int timeoutMs = 3000);

 private:
  pid_t m_pid = -1;
  int m_stdout = -1;
  int m_replySocket = -1;
  int m_sendSocket = -1;
  std::uint16_t m_port = 0;
  std::string m_buffer;
  std::string m_output;
};

// Runs unitsim to completion with `args`; returns its exit code, and its
// standard error in `errorText`.
int RunToEnd(const std::vector<std::string>& args, std::string* errorText, int timeoutMs = 5000);

}  // namespace tesk::sim::test
