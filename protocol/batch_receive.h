// SPDX-License-Identifier: MIT

// Takes what waits on a datagram socket a batch at a time, each datagram
// with the address it came from.
//
// A thousand units answer a broadcast within a few milliseconds, and a stock
// system caps the receive buffer at about 500 small datagrams: one receive
// call per datagram (and a poll before each) fell behind such a burst now
// and then and lost half of it, in the listener and in teskctl alike.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tesk {

class BatchReceiver {
 public:
  // Datagrams taken per receive call.
  static constexpr unsigned kBatch = 64;

  // Each datagram's buffer is one Ethernet payload, as the listener's is.
  BatchReceiver();
  BatchReceiver(const BatchReceiver&) = delete;
  BatchReceiver& operator=(const BatchReceiver&) = delete;

  using Each =
      std::function<void(const std::uint8_t* data, std::size_t length, std::uint32_t source)>;

  // Takes what is waiting on `fd` without waiting, at most one batch, and
  // hands each datagram to `each`. The count taken; 0 when nothing waits;
  // -1 on another error, with errno set.
  int TakeWaiting(int fd, const Each& each);

 private:
  std::vector<std::uint8_t> m_buffers;
  std::array<iovec, kBatch> m_slots{};
  std::array<sockaddr_in, kBatch> m_senders{};
  std::array<mmsghdr, kBatch> m_messages{};
};

}  // namespace tesk
