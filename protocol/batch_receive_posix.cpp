// SPDX-License-Identifier: MIT

#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "protocol/batch_receive.h"
#include "protocol/messages.h"

namespace tesk {

struct BatchReceiver::Slots {
  std::vector<std::uint8_t> buffers = std::vector<std::uint8_t>(kBatch * kReceiveBufferSize);
  std::array<iovec, kBatch> slots{};
  std::array<sockaddr_in, kBatch> senders{};
  std::array<mmsghdr, kBatch> messages{};
  // Room for one SO_RXQ_OVFL message per datagram.
  static constexpr std::size_t kControlSize = 64;
  std::vector<std::uint8_t> control = std::vector<std::uint8_t>(kBatch * kControlSize);
};

BatchReceiver::BatchReceiver() : m_slots(std::make_unique<Slots>()) {
  for (unsigned i = 0; i < kBatch; ++i) {
    m_slots->slots[i] = iovec{m_slots->buffers.data() + i * kReceiveBufferSize, kReceiveBufferSize};
    m_slots->messages[i].msg_hdr.msg_iov = &m_slots->slots[i];
    m_slots->messages[i].msg_hdr.msg_iovlen = 1;
    m_slots->messages[i].msg_hdr.msg_name = &m_slots->senders[i];
  }
}

BatchReceiver::~BatchReceiver() = default;

int BatchReceiver::TakeWaiting(int fd, const Each& each) {
  auto& messages = m_slots->messages;
  auto& control = m_slots->control;
  constexpr std::size_t kControlSize = Slots::kControlSize;
  int received = 0;
  do {
    for (unsigned i = 0; i < kBatch; ++i) {
      messages[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
      messages[i].msg_hdr.msg_control = control.data() + i * kControlSize;
      messages[i].msg_hdr.msg_controllen = kControlSize;
    }
    // Non-blocking: a datagram that a poll saw can still be discarded by
    // the system (a bad checksum), and the caller keeps its own deadline.
    received = ::recvmmsg(fd, messages.data(), kBatch, MSG_DONTWAIT, nullptr);
  } while (received < 0 && errno == EINTR);
  if (received < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  for (int i = 0; i < received; ++i) {
    msghdr& h = messages[i].msg_hdr;
    for (cmsghdr* c = CMSG_FIRSTHDR(&h); c != nullptr; c = CMSG_NXTHDR(&h, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SO_RXQ_OVFL) continue;
      if (c->cmsg_len < CMSG_LEN(sizeof(std::uint32_t))) continue;
      std::uint32_t count = 0;
      std::memcpy(&count, CMSG_DATA(c), sizeof count);
      // The system's count since the option was set; it only grows.
      if (count > m_dropped) m_dropped = count;
    }
    each(m_slots->buffers.data() + static_cast<std::size_t>(i) * kReceiveBufferSize,
         messages[i].msg_len, m_slots->senders[i].sin_addr.s_addr);
  }
  return received;
}

bool BatchReceiver::CountDrops(int fd) {
  const int on = 1;
  m_countsDrops = ::setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on) == 0;
  m_countedFd = m_countsDrops ? fd : -1;
  return m_countsDrops;
}

std::optional<std::uint32_t> BatchReceiver::Dropped() const {
  if (!m_countsDrops) return std::nullopt;
  // A burst that filled the buffer loses its tail after the datagrams that
  // found room, which carry the count from before the loss: only the
  // system's own count, asked now, sees it.
  std::array<std::uint32_t, SK_MEMINFO_VARS> memory{};
  socklen_t length = sizeof memory;
  if (::getsockopt(m_countedFd, SOL_SOCKET, SO_MEMINFO, memory.data(), &length) == 0 &&
      length >= (SK_MEMINFO_DROPS + 1) * sizeof(std::uint32_t) &&
      memory[SK_MEMINFO_DROPS] > m_dropped) {
    m_dropped = memory[SK_MEMINFO_DROPS];
  }
  return m_dropped;
}

}  // namespace tesk
