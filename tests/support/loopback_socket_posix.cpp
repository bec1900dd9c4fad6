// SPDX-License-Identifier: MIT

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/loopback_socket.h"

namespace tesk::test {
namespace {

// Both sockets send whole datagrams to a port of 127.0.0.1.
bool SendToLoopback(int fd, std::uint16_t port, const std::vector<std::uint8_t>& bytes) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed send returns -1, which never equals the size. An empty datagram sends 0 bytes and
  // counts as success.
  return ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                  sizeof to) == static_cast<ssize_t>(bytes.size());
}

}  // namespace

LoopbackSocket::LoopbackSocket(int receiveBuffer)
    : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  if (m_fd < 0) return;
  // A system that limits or rounds the buffer size does so silently here, as the result is not
  // checked.
  if (receiveBuffer > 0) {
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  // Zeroing leaves sin_port at 0, which asks bind for a free port; getsockname then writes the
  // chosen one into the same structure.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof local;
  m_bound = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) == 0;
  m_port = ntohs(local.sin_port);
}

LoopbackSocket::~LoopbackSocket() {
  if (m_fd >= 0) ::close(m_fd);
}

bool LoopbackSocket::SendTo(std::uint16_t port, const std::vector<std::uint8_t>& bytes) const {
  return SendToLoopback(m_fd, port, bytes);
}

// poll returns the number of ready descriptors, so 1 is this socket, 0 a timeout and -1 an error.
// A descriptor of -1 is ignored, and the call just times out.
bool LoopbackSocket::WaitReadable(int timeoutMs) const {
  pollfd p{m_fd, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) == 1;
}

// Stays unbound until Bind; a send before that makes the system assign a port.
UdpSocket::UdpSocket() : m_fd(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {}

UdpSocket::~UdpSocket() {
  if (m_fd >= 0) ::close(m_fd);
}

// Both arguments are in host order: 0x7F000002 binds 127.0.0.2.
bool UdpSocket::Bind(std::uint32_t address, std::uint16_t port) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(address);
  return ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

int UdpSocket::ReceiveBuffer() const {
  int size = 0;
  socklen_t length = sizeof size;
  ::getsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, &length);
  return size;
}

bool UdpSocket::SendTo(std::uint16_t port, const std::vector<std::uint8_t>& bytes) const {
  return SendToLoopback(m_fd, port, bytes);
}

bool LoopbackSocket::Receive(int timeoutMs, std::vector<std::uint8_t>* bytes,
                             std::uint32_t* source) const {
  // Waiting first bounds the time, since recvfrom on this blocking socket has no limit of its own.
  if (!WaitReadable(timeoutMs)) return false;
  std::uint8_t buffer[2048];
  sockaddr_in from{};
  socklen_t length = sizeof from;
  const ssize_t n =
      ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
  if (n < 0) return false;
  // An empty datagram has n equal to 0 and still counts as received, leaving `bytes` empty. One
  // longer than the buffer arrives cut to 2048 bytes.
  bytes->assign(buffer, buffer + n);
  *source = from.sin_addr.s_addr;
  return true;
}

std::uint32_t LoopbackAddress() { return htonl(INADDR_LOOPBACK); }

std::uint32_t NetworkOrder(std::uint32_t address) { return htonl(address); }

}  // namespace tesk::test
