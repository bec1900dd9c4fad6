// SPDX-License-Identifier: MIT

#include "ctl/session.h"

#include "protocol/messages.h"
#include "protocol/screening.h"
#include "protocol/socket_calls.h"
#include "protocol/unit_port.h"

namespace tesk::ctl {

// Moves datagrams from the unit port's socket through screening to a caller's callback. Open turns
// a bound socket into a Session that owns it; Receive and the drains then loop over ReceiveBatch,
// which waits, reads a batch and screens each datagram. Receive passes the time left and goes on
// after an empty wait, while a drain passes 0 and ends at the first batch that brings nothing.
std::unique_ptr<Session> Session::Open(OpenError* error, std::string* detail, std::uint16_t port) {
  UnitPort opened = OpenUnitPort(port);
  if (opened.error != PortError::kNone) {
    *error = opened.error == PortError::kHeld ? OpenError::kPortInUse : OpenError::kFailed;
    *detail = SocketErrorText(opened.errorNumber);
    return nullptr;
  }
  *error = OpenError::kNone;
  // Release hands the descriptor over, so the session's destructor is what closes it.
  std::unique_ptr<Session> session(new Session(opened.socket.Release()));
  session->m_receiver.CountDrops(session->m_fd);
  return session;
}

Session::~Session() { CloseSocket(m_fd); }

void Session::Receive(Clock::time_point deadline, const Take& take) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    bool stop = false;
    // The cast dropped the fraction of a millisecond: with 5.7 ms left it gives 5, and the added 1
    // makes the wait reach the deadline.
    ReceiveBatch(static_cast<int>(left.count()) + 1, take, &stop);
    if (stop) return;
  }
}

bool Session::Drain(const Take& take) {
  return m_fd >= 0 && DrainSocketUntil(Clock::now() + kLongestDrain, take);
}

bool Session::DrainUntil(Clock::time_point until, const Take& take) {
  // Drain is virtual, so a session without a socket reaches its own override here, and `until`
  // plays no part.
  return m_fd < 0 ? Drain(take) : DrainSocketUntil(until, take);
}

bool Session::DrainSocketUntil(Clock::time_point until, const Take& take) {
  bool stop = false;
  while (!stop && Clock::now() < until && ReceiveBatch(0, take, &stop)) {
  }
  return stop;
}

bool Session::ReceiveBatch(int waitMs, const Take& take, bool* stop) {
  const WaitOutcome outcome = WaitForDatagram(m_fd, nullptr, waitMs);
  // An interrupted wait counts as one in which something came, so that a
  // drain looks again; the deadline of a receive is checked by its caller.
  if (outcome == WaitOutcome::kInterrupted) return true;
  if (outcome != WaitOutcome::kDatagramWaits) return false;
  const int taken = m_receiver.TakeWaiting(
      m_fd, [&](const std::uint8_t* data, std::size_t length, std::uint32_t source) {
        if (*stop) return;
        // The window's own screening, so that teskctl takes exactly what it takes.
        const Screened s = Screen(data, length);
        if (s.kind == nullptr) return;
        Received r;
        r.type = s.kind->type;
        r.block.assign(s.block.data(), s.block.data() + s.block.size());
        r.source = source;
        *stop = take(r);
      });
  return taken > 0;
}

}  // namespace tesk::ctl
