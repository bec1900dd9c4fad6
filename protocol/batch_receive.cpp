// SPDX-License-Identifier: MIT

#include "protocol/batch_receive.h"

#include <cerrno>

#include "protocol/messages.h"

namespace tesk {

BatchReceiver::BatchReceiver() : m_buffers(kBatch * kReceiveBufferSize) {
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
    for (mmsghdr& m : m_messages) m.msg_hdr.msg_namelen = sizeof(sockaddr_in);
    // Non-blocking: a datagram that a poll saw can still be discarded by
    // the system (a bad checksum), and the caller keeps its own deadline.
    received = ::recvmmsg(fd, m_messages.data(), kBatch, MSG_DONTWAIT, nullptr);
  } while (received < 0 && errno == EINTR);
  if (received < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  for (int i = 0; i < received; ++i) {
    each(m_buffers.data() + static_cast<std::size_t>(i) * kReceiveBufferSize, m_messages[i].msg_len,
         m_senders[i].sin_addr.s_addr);
  }
  return received;
}

}  // namespace tesk
