#include "protocol/transport.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "protocol/messages.h"

namespace tesk {
namespace {

std::atomic<SendPrimitive> g_primitive{&SendOverSocket};

bool Send(std::uint32_t address, bool broadcast, const std::uint8_t* data, std::size_t length) {
  return g_primitive.load()(Datagram{address, kUnitPort, broadcast, data, length});
}

// The fixed-length routines send to the limited broadcast when the unit has
// reported no address of its own.
std::uint32_t Destination(std::uint32_t address) {
  return address == kAddressAny ? kAddressBroadcast : address;
}

bool IsBroadcast(std::uint32_t address) {
  return address == kAddressAny || address == kAddressBroadcast;
}

}  // namespace

bool SendOverSocket(const Datagram& datagram) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (fd < 0) return false;

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(datagram.port);
  to.sin_addr.s_addr = datagram.address;

  if (datagram.broadcast) {
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  }
  if (datagram.data) {
    // A unit never acknowledges; a failed send is not reported.
    (void)::sendto(fd, datagram.data, datagram.length, 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to);
  }
  ::close(fd);
  return true;
}

ScopedSendPrimitive::ScopedSendPrimitive(SendPrimitive primitive)
    : m_previous(g_primitive.exchange(primitive)) {}

ScopedSendPrimitive::~ScopedSendPrimitive() { g_primitive.store(m_previous); }

bool Send16(const std::uint8_t* data, std::uint32_t address) {
  return Send(Destination(address), true, data, kShortCommandSize);
}

bool Send320(const std::uint8_t* data, std::uint32_t address) {
  return Send(Destination(address), true, data, kSetNtpSize);
}

bool Send604(const std::uint8_t* data, std::uint32_t address) {
  return Send(Destination(address), true, data, kZoneTableSize);
}

bool Send1052(const std::uint8_t* data, std::uint32_t address) {
  // Broadcast permission for 255.255.255.255 too: without it the system
  // refuses the datagram and the unit's zone set is lost without a word.
  return Send(Destination(address), IsBroadcast(address), data, kZoneTableLongSize);
}

bool SendVariable(std::uint32_t address, const std::uint8_t* data, std::size_t length) {
  return Send(Destination(address), IsBroadcast(address), data, length);
}

bool SendDiscovery() {
  const auto request = BuildDiscoverRequest();
  return Send(kAddressBroadcast, true, request.data(), request.size());
}

bool SendDiscoveryTo(std::uint32_t address) {
  const auto request = BuildDiscoverRequest();
  return Send(address, true, request.data(), request.size());
}

}  // namespace tesk
