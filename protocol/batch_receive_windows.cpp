// SPDX-License-Identifier: MIT

#include <winsock2.h>

#include <vector>

#include "protocol/batch_receive.h"
#include "protocol/messages.h"

namespace tesk {

// Windows Sockets has no call that takes more than one datagram, and keeps
// no count of those it drops: one datagram a call, and no count.
struct BatchReceiver::Slots {
  std::vector<char> buffer = std::vector<char>(kReceiveBufferSize);
};

BatchReceiver::BatchReceiver() : m_slots(std::make_unique<Slots>()) {}

BatchReceiver::~BatchReceiver() = default;

int BatchReceiver::TakeWaiting(int fd, const Each& each) {
  const SOCKET socket = static_cast<SOCKET>(static_cast<UINT_PTR>(fd));
  // The socket stays blocking for the callers that wait on it; a look with
  // a zero wait first keeps this call from waiting.
  int taken = 0;
  while (taken < static_cast<int>(kBatch)) {
    WSAPOLLFD watched{socket, POLLRDNORM, 0};
    const int ready = ::WSAPoll(&watched, 1, 0);
    if (ready < 0) return taken > 0 ? taken : -1;
    if (ready == 0) break;
    sockaddr_in from{};
    int fromLength = sizeof from;
    const int received =
        ::recvfrom(socket, m_slots->buffer.data(), static_cast<int>(m_slots->buffer.size()), 0,
                   reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (received < 0) {
      const int error = ::WSAGetLastError();
      // A datagram longer than the buffer: the rest of it is gone, as it is
      // on a system that truncates quietly. A reset is an earlier send's
      // ICMP answer reported on this socket, not a fault of it.
      if (error == WSAEMSGSIZE) {
        each(reinterpret_cast<const std::uint8_t*>(m_slots->buffer.data()), m_slots->buffer.size(),
             from.sin_addr.s_addr);
        ++taken;
        continue;
      }
      if (error == WSAECONNRESET || error == WSAEWOULDBLOCK) continue;
      return taken > 0 ? taken : -1;
    }
    each(reinterpret_cast<const std::uint8_t*>(m_slots->buffer.data()),
         static_cast<std::size_t>(received), from.sin_addr.s_addr);
    ++taken;
  }
  return taken;
}

bool BatchReceiver::CountDrops(int) {
  m_countsDrops = false;
  return false;
}

std::optional<std::uint32_t> BatchReceiver::Dropped() const { return std::nullopt; }

}  // namespace tesk
