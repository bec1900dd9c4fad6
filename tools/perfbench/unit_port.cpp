// SPDX-License-Identifier: MIT

#include "tools/perfbench/unit_port.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "protocol/messages.h"

namespace tesk::bench {

int BindUnitPort(int* granted, const char** failed) {
  *granted = 0;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) {
    *failed = "socket";
    return -1;
  }
  const int request = kReceiveBufferRequest;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &request, sizeof request);
  socklen_t length = sizeof *granted;
  ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, granted, &length);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(kUnitPort);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    *failed = "bind";
    return -1;
  }
  return fd;
}

bool IsAnnounce(const std::uint8_t* data, ssize_t length) {
  return (length == static_cast<ssize_t>(kAnnounceSize) ||
          length == static_cast<ssize_t>(kAnnounceShortSize)) &&
         ReadU16(data + kTypeOffset) == MSG_ANNOUNCE;
}

}  // namespace tesk::bench
