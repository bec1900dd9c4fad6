// SPDX-License-Identifier: MIT

#include <winsock2.h>
#include <ws2tcpip.h>

#include "tests/support/free_port.h"

namespace tesk::test {

// Lets Winsock pick a port by binding port 0 and reads it back before closing the socket. Winsock
// must already be started in the process, since socket fails otherwise and the result is 0.
std::uint16_t FreeUdpPort() {
  const SOCKET probe = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (probe == INVALID_SOCKET) return 0;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  int length = sizeof local;
  const bool found = ::bind(probe, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
                     ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0;
  ::closesocket(probe);
  return found ? ntohs(local.sin_port) : 0;
}

}  // namespace tesk::test
