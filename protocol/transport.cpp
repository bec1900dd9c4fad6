// SPDX-License-Identifier: MIT

#include "protocol/transport.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "protocol/interfaces.h"
#include "protocol/messages.h"

namespace tesk {
namespace {

std::atomic<SendPrimitive> g_primitive{&SendOverSocket};

// The furthest any of the copies of one datagram got.
SendResult Furthest(SendResult a, SendResult b) { return std::max(a, b); }

SendResult Send(std::uint32_t address, bool broadcast, const std::uint8_t* data,
                std::size_t length) {
  Datagram datagram{address, kUnitPort, broadcast, data, length, 0};
  const SendPrimitive primitive = g_primitive.load();
  if (address != kAddressBroadcast) return primitive(datagram);

  // Left to the routing table, a limited broadcast leaves by one interface
  // only, and then only when a route covers it. Sent by each interface
  // instead, it reaches every segment, with or without such a route. With
  // none listed, the routing table still has its say (a route over
  // loopback, say).
  const std::vector<BroadcastInterface> interfaces = BroadcastInterfaces();
  if (interfaces.empty()) return primitive(datagram);
  SendResult result = SendResult::kNoSocket;
  for (const BroadcastInterface& interface : interfaces) {
    datagram.interfaceIndex = interface.index;
    result = Furthest(result, primitive(datagram));
  }
  return result;
}

bool Made(SendResult result) { return result != SendResult::kNoSocket; }

// The fixed-length routines send to the limited broadcast when the unit has
// reported no address of its own.
std::uint32_t Destination(std::uint32_t address) {
  return address == kAddressAny ? kAddressBroadcast : address;
}

bool IsBroadcast(std::uint32_t address) {
  return address == kAddressAny || address == kAddressBroadcast;
}

// Sends by the given interface: the interface index in an IP_PKTINFO
// control message picks the way out for this one datagram, without
// privilege and without a route for the destination.
ssize_t SendByInterface(int fd, const Datagram& datagram, const sockaddr_in& to) {
  iovec payload{const_cast<std::uint8_t*>(datagram.data), datagram.length};
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  msghdr message{};
  message.msg_name = const_cast<sockaddr_in*>(&to);
  message.msg_namelen = sizeof to;
  message.msg_iov = &payload;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = IPPROTO_IP;
  header->cmsg_type = IP_PKTINFO;
  header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
  in_pktinfo info{};
  info.ipi_ifindex = static_cast<int>(datagram.interfaceIndex);
  std::memcpy(CMSG_DATA(header), &info, sizeof info);
  return ::sendmsg(fd, &message, 0);
}

}  // namespace

SendResult SendOverSocket(const Datagram& datagram) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (fd < 0) return SendResult::kNoSocket;

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(datagram.port);
  to.sin_addr.s_addr = datagram.address;

  if (datagram.broadcast) {
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  }
  SendResult result = SendResult::kSent;
  if (datagram.data) {
    const ssize_t sent = datagram.interfaceIndex != 0
                             ? SendByInterface(fd, datagram, to)
                             : ::sendto(fd, datagram.data, datagram.length, 0,
                                        reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0) result = SendResult::kNotSent;
  }
  ::close(fd);
  return result;
}

ScopedSendPrimitive::ScopedSendPrimitive(SendPrimitive primitive)
    : m_previous(g_primitive.exchange(primitive)) {}

ScopedSendPrimitive::~ScopedSendPrimitive() { g_primitive.store(m_previous); }

bool Send16(const std::uint8_t* data, std::uint32_t address) {
  return Made(Send(Destination(address), true, data, kShortCommandSize));
}

bool Send320(const std::uint8_t* data, std::uint32_t address) {
  return Made(Send(Destination(address), true, data, kSetNtpSize));
}

bool Send604(const std::uint8_t* data, std::uint32_t address) {
  return Made(Send(Destination(address), true, data, kZoneTableSize));
}

bool Send1052(const std::uint8_t* data, std::uint32_t address) {
  // Broadcast permission for 255.255.255.255 too: without it the system
  // refuses the datagram and the unit's zone set is lost without a word.
  return Made(Send(Destination(address), IsBroadcast(address), data, kZoneTableLongSize));
}

bool SendVariable(std::uint32_t address, const std::uint8_t* data, std::size_t length) {
  return Made(Send(Destination(address), IsBroadcast(address), data, length));
}

bool SendDiscovery() { return Made(BroadcastDiscovery()); }

SendResult BroadcastDiscovery() {
  const auto request = BuildDiscoverRequest();
  return Send(kAddressBroadcast, true, request.data(), request.size());
}

bool SendDiscoveryTo(std::uint32_t address) {
  const auto request = BuildDiscoverRequest();
  return Made(Send(address, true, request.data(), request.size()));
}

}  // namespace tesk
