// SPDX-License-Identifier: MIT

// The workstation's socket on the unit port, where every unit's announce and
// reply arrives. The window's listener, teskctl and the benchmarks open it
// the same way, so that none of them hears less than another.
#pragma once

#include <cstdint>

#include "protocol/messages.h"

namespace tesk {

// A descriptor that is closed when its owner goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }
  // Hands the descriptor over; this one then holds none.
  int Release();
  void Reset();

 private:
  int m_fd = -1;
};

enum class PortError {
  kNone,
  kNoSocket,  // no socket could be made
  kHeld,      // another socket holds the port: another copy of the tool, most likely
  kNotBound,  // the bind failed for another reason
};

struct UnitPort {
  UniqueFd socket;        // valid only when `error` is kNone
  int grantedBuffer = 0;  // the receive buffer the system granted, in bytes; 0 if unknown
  PortError error = PortError::kNone;
  int errorNumber = 0;               // the socket error of the call that failed (SocketErrorText)
  const char* failedCall = nullptr;  // "socket" or "bind", for a message
};

// A UDP socket, closed on exec, asking for kReceiveBufferRequest (a burst
// of replies from a large fleet overruns the default) and bound to
// 0.0.0.0:`port`. Never SO_REUSEADDR: a second program on the port would
// have the system hand each reply to only one of the two, so the bind fails
// instead, as kHeld.
UnitPort OpenUnitPort(std::uint16_t port = kUnitPort);

}  // namespace tesk
