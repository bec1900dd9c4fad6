// SPDX-License-Identifier: MIT

// Sends one announce to the unit port on loopback, as a unit on this host
// would, with the host name given as hexadecimal bytes: the start-up tests'
// unit, which needs no port of its own. Units told apart by the last byte
// of their MAC give it as the second argument, in hexadecimal.
//
//   announce_on_loopback HOSTNAME_HEX [MAC_LAST_BYTE_HEX]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "protocol/messages.h"
#include "tools/unitwire/unit_blocks.h"

namespace {

bool FromHex(const std::string& hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    char* end = nullptr;
    const std::string two = hex.substr(i, 2);
    const long value = std::strtol(two.c_str(), &end, 16);
    if (*end != '\0') return false;
    bytes->push_back(static_cast<char>(value));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tesk::unitwire::AnnounceFields unit;
  unit.hostName.clear();
  std::string macLast;
  if (argc < 2 || argc > 3 || !FromHex(argv[1], &unit.hostName) ||
      (argc == 3 && (!FromHex(argv[2], &macLast) || macLast.size() != 1))) {
    std::fprintf(stderr, "usage: announce_on_loopback HOSTNAME_HEX [MAC_LAST_BYTE_HEX]\n");
    return 2;
  }
  if (!macLast.empty()) unit.mac.back() = static_cast<std::uint8_t>(macLast[0]);
  unit.address = tesk::unitwire::Ip(127, 0, 0, 1);
  const tesk::unitwire::Bytes announce = tesk::unitwire::AnnounceBytes(unit);

  const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (fd < 0) {
    std::perror("socket");
    return 1;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(tesk::kUnitPort);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const ssize_t sent = ::sendto(fd, announce.data(), announce.size(), 0,
                                reinterpret_cast<sockaddr*>(&to), sizeof to);
  ::close(fd);
  if (sent != static_cast<ssize_t>(announce.size())) {
    std::perror("sendto");
    return 1;
  }
  return 0;
}
