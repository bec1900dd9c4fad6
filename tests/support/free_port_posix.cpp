// SPDX-License-Identifier: MIT

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/free_port.h"

namespace tesk::test {

// Binds a short-lived socket with port 0, which makes the system pick a free port, then reads the
// choice back with getsockname. Closing the socket frees the port, so nothing reserves it for the
// caller.
std::uint16_t FreeUdpPort() {
  const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return 0;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t length = sizeof local;
  const bool found = ::bind(probe, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
                     ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0;
  ::close(probe);
  return found ? ntohs(local.sin_port) : 0;
}

}  // namespace tesk::test
