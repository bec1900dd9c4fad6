// SPDX-License-Identifier: MIT

#include "protocol/batch_receive.h"

#include <linux/sock_diag.h>

#include <cerrno>
#include <cstring>

#include "protocol/messages.h"

namespace tesk {

BatchReceiver::BatchReceiver()
    : m_buffers(kBatch * kReceiveBufferSize), m_control(kBatch * kControlSize) {
  for (unsigned i = 0; i < kBatch; ++i) {
    m_slots[i] = iovec{m_buffers.data() + i * kReceiveBufferSize, kReceiveBufferSize};
    m_messages[i].msg_hdr.msg_iov = &m_slots[i];
    m_messages[i].msg_hdr.msg_iovlen = 1;
    m_messages[i].msg_hdr.msg_name = &m_senders[i];
  }
}

int BatchReceiver::TakeWaiting(int fd, const Each& each) {
  int received = 0;
  do {
    for (unsigned i = 0; i < kBatch; ++i) {
      m_messages[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
      m_messages[i].msg_hdr.msg_control = m_control.data() + i * kControlSize;
      m_messages[i].msg_hdr.msg_controllen = kControlSize;
    }
    // Non-blocking: a datagram that a poll saw can still be discarded by
    // the system (a bad checksum), and the caller keeps its own deadline.
    received = ::recvmmsg(fd, m_messages.data(), kBatch, MSG_DONTWAIT, nullptr);
  } while (received < 0 && errno == EINTR);
  if (received < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  for (int i = 0; i < received; ++i) {
    msghdr& h = m_messages[i].msg_hdr;
    for (cmsghdr* c = CMSG_FIRSTHDR(&h); c != nullptr; c = CMSG_NXTHDR(&h, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SO_RXQ_OVFL) continue;
      if (c->cmsg_len < CMSG_LEN(sizeof(std::uint32_t))) continue;
      std::uint32_t count = 0;
      std::memcpy(&count, CMSG_DATA(c), sizeof count);
      // The system's count since the option was set; it only grows.
      if (count > m_dropped) m_dropped = count;
    }
    each(m_buffers.data() + static_cast<std::size_t>(i) * kReceiveBufferSize, m_messages[i].msg_len,
         m_senders[i].sin_addr.s_addr);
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
