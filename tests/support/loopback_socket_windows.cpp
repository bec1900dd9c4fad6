// SPDX-License-Identifier: MIT

#include <winsock2.h>
#include <ws2tcpip.h>

#include "tests/support/loopback_socket.h"

namespace tesk::test {
namespace {

// Implements the test sockets on Winsock, which must be started before one is constructed. The
// classes keep the handle as an int, with -1 for none, and AsSocket widens it again for the system
// calls. Because the widening extends the sign, -1 becomes INVALID_SOCKET, and calls on a socket
// that was never made fail. Both SendTo methods share SendToLoopback, and Receive relies on
// WaitReadable for its time limit.
SOCKET AsSocket(int fd) { return static_cast<SOCKET>(static_cast<UINT_PTR>(fd)); }

// Both sockets send whole datagrams to a port of 127.0.0.1.
bool SendToLoopback(int fd, std::uint16_t port, const std::vector<std::uint8_t>& bytes) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Winsock takes and returns the length as int, and SOCKET_ERROR is -1, so a failed send never
  // matches the size.
  return ::sendto(AsSocket(fd), reinterpret_cast<const char*>(bytes.data()),
                  static_cast<int>(bytes.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                  sizeof to) == static_cast<int>(bytes.size());
}

}  // namespace

LoopbackSocket::LoopbackSocket(int receiveBuffer) {
  const SOCKET made = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  // Returning here leaves m_fd at -1, m_bound false and the port 0, the state the destructor and
  // Bound expect.
  if (made == INVALID_SOCKET) return;
  m_fd = static_cast<int>(made);
  if (receiveBuffer > 0) {
    ::setsockopt(made, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
                 sizeof receiveBuffer);
  }
  // Port 0 from the zeroed structure lets the system choose; getsockname replaces it with the real
  // port for m_port.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof local;
  m_bound = ::bind(made, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
            ::getsockname(made, reinterpret_cast<sockaddr*>(&local), &length) == 0;
  m_port = ntohs(local.sin_port);
}

LoopbackSocket::~LoopbackSocket() {
  if (m_fd >= 0) ::closesocket(AsSocket(m_fd));
}

bool LoopbackSocket::SendTo(std::uint16_t port, const std::vector<std::uint8_t>& bytes) const {
  return SendToLoopback(m_fd, port, bytes);
}

bool LoopbackSocket::WaitReadable(int timeoutMs) const {
  // POLLRDNORM asks for ordinary readable data. WSAPoll returns 0 on a timeout and SOCKET_ERROR on
  // failure, and both give false.
  WSAPOLLFD watched{AsSocket(m_fd), POLLRDNORM, 0};
  return ::WSAPoll(&watched, 1, timeoutMs) == 1;
}

UdpSocket::UdpSocket() {
  const SOCKET made = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (made != INVALID_SOCKET) m_fd = static_cast<int>(made);
}

UdpSocket::~UdpSocket() {
  if (m_fd >= 0) ::closesocket(AsSocket(m_fd));
}

// The address is converted here, so callers pass host order, and 0 stays 0, meaning every local
// address.
bool UdpSocket::Bind(std::uint32_t address, std::uint16_t port) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(address);
  return ::bind(AsSocket(m_fd), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

int UdpSocket::ReceiveBuffer() const {
  // Remains 0 if the query fails, which is then what the caller gets.
  int size = 0;
  int length = sizeof size;
  ::getsockopt(AsSocket(m_fd), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size), &length);
  return size;
}

bool UdpSocket::SendTo(std::uint16_t port, const std::vector<std::uint8_t>& bytes) const {
  return SendToLoopback(m_fd, port, bytes);
}

bool LoopbackSocket::Receive(int timeoutMs, std::vector<std::uint8_t>* bytes,
                             std::uint32_t* source) const {
  if (!WaitReadable(timeoutMs)) return false;
  char buffer[2048];
  sockaddr_in from{};
  int length = sizeof from;
  const int n = ::recvfrom(AsSocket(m_fd), buffer, sizeof buffer, 0,
                           reinterpret_cast<sockaddr*>(&from), &length);
  // Winsock reports a datagram larger than the buffer as an error, so one over 2048 bytes gives
  // false here instead of arriving cut. An empty datagram gives 0 and counts as received.
  if (n < 0) return false;
  bytes->assign(buffer, buffer + n);
  *source = from.sin_addr.s_addr;
  return true;
}

std::uint32_t LoopbackAddress() { return htonl(INADDR_LOOPBACK); }

std::uint32_t NetworkOrder(std::uint32_t address) { return htonl(address); }

}  // namespace tesk::test
