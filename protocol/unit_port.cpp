// SPDX-License-Identifier: MIT

#include "protocol/unit_port.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tesk {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    Reset();
    m_fd = other.Release();
  }
  return *this;
}

int UniqueFd::Release() {
  const int fd = m_fd;
  m_fd = -1;
  return fd;
}

void UniqueFd::Reset() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

UnitPort OpenUnitPort(std::uint16_t port) {
  UnitPort opened;
  UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
  if (!fd.Valid()) {
    opened.error = PortError::kNoSocket;
    opened.errorNumber = errno;
    opened.failedCall = "socket";
    return opened;
  }

  // The system may grant less than asked, or more (it doubles the request
  // for its own bookkeeping): what it granted is read back.
  const int request = kReceiveBufferRequest;
  ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUF, &request, sizeof request);
  int granted = 0;
  socklen_t length = sizeof granted;
  if (::getsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUF, &granted, &length) == 0) {
    opened.grantedBuffer = granted;
  }

  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    opened.errorNumber = errno;
    opened.error = opened.errorNumber == EADDRINUSE ? PortError::kHeld : PortError::kNotBound;
    opened.failedCall = "bind";
    return opened;
  }
  opened.socket = std::move(fd);
  return opened;
}

}  // namespace tesk
