// SPDX-License-Identifier: MIT

// Sends one datagram to the unit port on loopback, as a unit on this host
// would: the start-up tests' unit, which needs no port of its own.
//
//   announce_on_loopback [--short-form] HOSTNAME_HEX [MAC_LAST_BYTE_HEX]
//       an announce, with the host name given as hexadecimal bytes; units
//       told apart by the last byte of their MAC give it in hexadecimal;
//       --short-form: the short announce of an older unit's software
//   announce_on_loopback --status
//       a status reply
//   announce_on_loopback --zone-table long|short
//       a zone table of either form, one page of zones
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

constexpr char kUsage[] =
    "usage: announce_on_loopback [--short-form] HOSTNAME_HEX [MAC_LAST_BYTE_HEX]\n"
    "       announce_on_loopback --status\n"
    "       announce_on_loopback --zone-table long|short\n";

// What the arguments ask for, or false when they make no sense.
bool DatagramOf(std::vector<std::string> args, tesk::unitwire::Bytes* datagram) {
  using namespace tesk::unitwire;
  if (args.size() == 1 && args[0] == "--status") {
    *datagram = StatusBytes(StatusFields{});
    return true;
  }
  if (args.size() == 2 && args[0] == "--zone-table" && (args[1] == "long" || args[1] == "short")) {
    ZoneTableFields zones;
    zones.longForm = args[1] == "long";
    *datagram = ZoneTableBytes(zones);
    return true;
  }
  AnnounceFields unit;
  unit.hostName.clear();
  unit.address = Ip(127, 0, 0, 1);
  if (!args.empty() && args[0] == "--short-form") {
    unit.shortForm = true;
    args.erase(args.begin());
  }
  std::string macLast;
  if (args.empty() || args.size() > 2 || !FromHex(args[0], &unit.hostName) ||
      (args.size() == 2 && (!FromHex(args[1], &macLast) || macLast.size() != 1)))
    return false;
  if (!macLast.empty()) unit.mac.back() = static_cast<std::uint8_t>(macLast[0]);
  *datagram = AnnounceBytes(unit);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tesk::unitwire::Bytes datagram;
  if (!DatagramOf(std::vector<std::string>(argv + 1, argv + argc), &datagram)) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (fd < 0) {
    std::perror("socket");
    return 1;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(tesk::kUnitPort);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const ssize_t sent = ::sendto(fd, datagram.data(), datagram.size(), 0,
                                reinterpret_cast<sockaddr*>(&to), sizeof to);
  ::close(fd);
  if (sent != static_cast<ssize_t>(datagram.size())) {
    std::perror("sendto");
    return 1;
  }
  return 0;
}
