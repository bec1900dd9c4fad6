// SPDX-License-Identifier: MIT

// teskctl's own receiving socket on the unit port, where every reply to the
// workstation arrives.
//
// It asks for the listener's receive buffer, so that a burst of replies
// from a large fleet is not lost, and binds 0.0.0.0:11110 without SO_REUSEADDR: when another
// program (the window, most likely) holds the port, the bind fails and teskctl says so, rather than
// share the port and have the system hand each reply to only one of the two.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ctl/found_unit.h"
#include "protocol/batch_receive.h"
#include "protocol/messages.h"

namespace tesk::ctl {

using Clock = std::chrono::steady_clock;

// What screening let through, with the address it came from.
struct Received {
  std::uint16_t type = 0;  // the message type, as the catalogue knows it
  Bytes block;             // as screening copies it: a short announce widened to 84 bytes
  std::uint32_t source = 0;
};

class Session {
 public:
  enum class OpenError { kNone, kPortInUse, kFailed };

  // Binds the unit port (or `port`, for a test of its own); null with
  // `error` set when it cannot.
  static std::unique_ptr<Session> Open(OpenError* error, std::string* detail,
                                       std::uint16_t port = kUnitPort);
  virtual ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  using Take = std::function<bool(const Received&)>;

  // Hands every datagram that screening accepts to `take` until the
  // deadline passes or `take` returns true.
  virtual void Receive(Clock::time_point deadline, const Take& take);

  // Hands `take` what has already arrived, without waiting, for no longer
  // than kLongestDrain; true when `take` asked to stop. Datagrams that
  // arrive faster than they are taken (a flood) would otherwise keep the
  // socket from ever being empty and hold teskctl there for good.
  virtual bool Drain(const Take& take);

  // As Drain, but until `until` passes. A session without a socket hands
  // what it holds, as Drain does.
  bool DrainUntil(Clock::time_point until, const Take& take);

  // Far longer than a full receive buffer takes to read, and short enough
  // that a flood delays a command by no more than this for each look.
  static constexpr std::chrono::milliseconds kLongestDrain{50};

  // The datagrams the system dropped on the unit port since the session
  // opened, for want of room: empty where the system cannot tell.
  virtual std::optional<std::uint32_t> Dropped() const { return m_receiver.Dropped(); }

 protected:
  // A session without a socket, for one that delivers datagrams of its own.
  Session() = default;

 private:
  explicit Session(int fd) : m_fd(fd) {}
  // Waits up to `waitMs` for datagrams and takes what waits, a batch at a
  // time; false when none came. Sets `stop` when `take` returned true, and
  // the rest of that batch is not handed on.
  bool ReceiveBatch(int waitMs, const Take& take, bool* stop);
  bool DrainSocketUntil(Clock::time_point until, const Take& take);

  BatchReceiver m_receiver;
  int m_fd = -1;
};

}  // namespace tesk::ctl
