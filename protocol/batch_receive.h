// SPDX-License-Identifier: MIT

// Takes what waits on a datagram socket a batch at a time, each datagram
// with the address it came from.
//
// A thousand units answer a broadcast within a few milliseconds, and a stock
// system caps the receive buffer at about 500 small datagrams: one receive
// call per datagram (and a poll before each) fell behind such a burst now
// and then and lost half of it, in the listener and in teskctl alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tesk {

class BatchReceiver {
 public:
  // Datagrams taken per receive call.
  static constexpr unsigned kBatch = 64;

  // Each datagram's buffer is one Ethernet payload, as the listener's is.
  BatchReceiver();
  ~BatchReceiver();
  BatchReceiver(const BatchReceiver&) = delete;
  BatchReceiver& operator=(const BatchReceiver&) = delete;

  using Each =
      std::function<void(const std::uint8_t* data, std::size_t length, std::uint32_t source)>;

  // Takes what is waiting on `fd` without waiting, at most one batch, and
  // hands each datagram to `each`. The count taken; 0 when nothing waits;
  // -1 on another error (LastSocketError() tells it). Where the system has
  // no call that takes a batch, one datagram a call.
  int TakeWaiting(int fd, const Each& each);

  // Asks the system to count the datagrams it drops on `fd` for want of
  // room in its receive buffer (SO_RXQ_OVFL); false where it cannot, as on
  // a system that keeps no such count.
  bool CountDrops(int fd);
  // The datagrams the system dropped on the socket given to CountDrops, as
  // the system tells it now (so drops after the last datagram taken, with
  // nothing after them to carry the count, are seen too), or where it will
  // not tell, as the last datagram taken carried the count; empty when the
  // count was not asked for or could not be.
  std::optional<std::uint32_t> Dropped() const;

 private:
  // The system's own bookkeeping for a batch, in the file of that system.
  struct Slots;
  std::unique_ptr<Slots> m_slots;
  bool m_countsDrops = false;
  int m_countedFd = -1;
  mutable std::uint32_t m_dropped = 0;  // the count only grows
};

}  // namespace tesk
