// SPDX-License-Identifier: MIT

// Plays the tool's side of every exchange once, through the tool's own
// encoders and command sender, so that a capture of the unit port holds every
// message type in both directions: a discovery and the fleet's announces, a
// status request and reply, both zone-table requests with their replies and
// sets, a set-network, a set-NTP, firmware mode and reboot.
//
//   dissector_traffic END_ADDRESS
//
// Last of all it sends one datagram to END_ADDRESS, port 9 (discard), so that
// whoever captures knows that everything before it has passed. Runs where the
// units are reachable: in the tool's namespace of scripts/netns.sh.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/announce.h"
#include "protocol/messages.h"
#include "protocol/send_command.h"
#include "protocol/set_network.h"
#include "protocol/set_ntp.h"
#include "protocol/set_zones.h"
#include "protocol/status_reply.h"
#include "protocol/transport.h"
#include "protocol/zone_table.h"

namespace {

using namespace tesk;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr auto kReplyDeadline = std::chrono::seconds(10);
constexpr std::uint16_t kDiscardPort = 9;

class Receiver {
 public:
  bool Open() {
    m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(kUnitPort);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    return m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
  }
  ~Receiver() {
    if (m_fd >= 0) ::close(m_fd);
  }

  // Receives until `done` says so for a datagram, or the deadline passes.
  std::optional<Bytes> Until(const std::function<bool(const Bytes&)>& done) {
    const auto deadline = Clock::now() + kReplyDeadline;
    while (Clock::now() < deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
      Bytes b(kReceiveBufferSize);
      const ssize_t n = ::recv(m_fd, b.data(), b.size(), 0);
      if (n < 0) continue;
      b.resize(static_cast<std::size_t>(n));
      if (done(b)) return b;
    }
    return std::nullopt;
  }

 private:
  int m_fd = -1;
};

bool IsType(const Bytes& b, std::uint16_t type, std::size_t length) {
  return b.size() == length && ReadU16(b.data()) == type;
}

// A unit as its announce gave it, widened to the long form.
struct Unit {
  Bytes announce;
  AnnounceInfo info;
};

int Fail(const std::string& why) {
  std::fprintf(stderr, "dissector_traffic: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  in_addr end{};
  if (argc != 2 || ::inet_pton(AF_INET, argv[1], &end) != 1)
    return Fail("usage: dissector_traffic END_ADDRESS");

  Receiver receiver;
  if (!receiver.Open()) return Fail("cannot bind the unit port");
  SendDiscovery();

  // Announces until the fleet offers a display of each form, a unit that is
  // not a display and a short announce.
  std::optional<Unit> shortDisplay, longDisplay, clock;
  bool shortAnnounce = false;
  const auto announces = receiver.Until([&](const Bytes& b) {
    if (ReadU16(b.data()) != MSG_ANNOUNCE) return false;
    if (b.size() != kAnnounceSize && b.size() != kAnnounceShortSize) return false;
    Unit u{b, {}};
    u.announce.resize(kAnnounceSize, 0);
    u.info = *DecodeAnnounce(u.announce.data(), u.announce.size());
    shortAnnounce = shortAnnounce || b.size() == kAnnounceShortSize;
    if (b.size() == kAnnounceSize && IsZoneDisplay(u.info.deviceType)) {
      (UsesLongZoneForm(u.info.softwareVersion) ? longDisplay : shortDisplay) = u;
    } else if (b.size() == kAnnounceSize && !clock) {
      clock = u;
    }
    return shortAnnounce && shortDisplay && longDisplay && clock;
  });
  if (!announces) return Fail("the fleet lacks a unit of some kind, or did not answer");

  // The status exchange and what follows from it.
  SendCommand(MSG_GET_STATUS, BuildShortCommand(MSG_GET_STATUS, clock->info.unitId),
              clock->info.address);
  const auto status =
      receiver.Until([](const Bytes& b) { return IsType(b, MSG_STATUS, kStatusSize); });
  if (!status) return Fail("no status reply");
  SendCommand(MSG_SET_NTP,
              BuildSetNtp(clock->info.unitId,
                          NtpServersFromStatus(*DecodeStatus(status->data(), status->size()))),
              clock->info.address);
  const auto network =
      BuildSetNetwork(clock->info.unitId, NetworkSettingsFromAnnounce(clock->info));
  SendCommand(MSG_SET_NETWORK, network, clock->info.address);

  // Both zone forms: request, reply, and the set of the table as loaded.
  for (const Unit* display : {&*shortDisplay, &*longDisplay}) {
    const bool longForm = display == &*longDisplay;
    const std::uint16_t request = longForm ? MSG_GET_ZONES_LONG : MSG_GET_ZONES;
    const std::uint16_t replyType = longForm ? MSG_ZONE_TABLE_LONG : MSG_ZONE_TABLE;
    const std::size_t size = longForm ? kZoneTableLongSize : kZoneTableSize;
    SendCommand(request, BuildShortCommand(request, display->info.unitId), display->info.address);
    const auto reply = receiver.Until([&](const Bytes& b) { return IsType(b, replyType, size); });
    if (!reply) return Fail("no zone table of " + std::to_string(size) + " bytes");
    ZoneTable table;
    const std::uint16_t setType = longForm ? MSG_SET_ZONES_LONG : MSG_SET_ZONES;
    if (longForm) {
      table.LoadLong(reply->data(), reply->size());
    } else {
      table.LoadShort(reply->data(), reply->size());
    }
    const Bytes set = BuildSetZones(display->info.unitId, table, longForm);
    SendCommand(setType, set, display->info.address);
  }

  for (std::uint16_t type : {MSG_FIRMWARE_MODE, MSG_REBOOT}) {
    SendCommand(type, BuildShortCommand(type, clock->info.unitId), clock->info.address);
  }

  // The end mark, on a port of its own.
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kDiscardPort);
  to.sin_addr = end;
  const char mark[] = "end";
  const bool sent = fd >= 0 && ::sendto(fd, mark, sizeof mark - 1, 0,
                                        reinterpret_cast<sockaddr*>(&to), sizeof to) > 0;
  if (fd >= 0) ::close(fd);
  if (!sent) return Fail("cannot send the end mark");
  std::printf("dissector_traffic: every exchange done\n");
  return 0;
}
