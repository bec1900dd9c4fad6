// SPDX-License-Identifier: MIT

#include "protocol/unit_port.h"

#include "protocol/socket_calls.h"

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
  CloseSocket(m_fd);
  m_fd = -1;
}

UnitPort OpenUnitPort(std::uint16_t port) {
  UnitPort opened;
  UniqueFd fd(OpenUdpSocket());
  if (!fd.Valid()) {
    opened.error = PortError::kNoSocket;
    opened.errorNumber = LastSocketError();
    opened.failedCall = "socket";
    return opened;
  }

  // The system may grant less than asked, or more (it doubles the request
  // for its own bookkeeping): what it granted is read back.
  opened.grantedBuffer = RequestReceiveBuffer(fd.Get(), kReceiveBufferRequest);

  if (!BindToAnyAddress(fd.Get(), port)) {
    opened.errorNumber = LastSocketError();
    opened.error = IsAddressInUse(opened.errorNumber) ? PortError::kHeld : PortError::kNotBound;
    opened.failedCall = "bind";
    return opened;
  }
  opened.socket = std::move(fd);
  return opened;
}

}  // namespace tesk
