// SPDX-License-Identifier: MIT

#include "protocol/transport.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "protocol/interfaces.h"
#include "protocol/messages.h"
#include "protocol/socket_calls.h"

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

}  // namespace

SendResult SendOverSocket(const Datagram& datagram) {
  const int socket = OpenUdpSocket();
  if (socket < 0) return SendResult::kNoSocket;
  if (datagram.broadcast) AllowBroadcast(socket);
  SendResult result = SendResult::kSent;
  if (datagram.data) {
    const long sent = SendDatagramTo(socket, datagram.address, datagram.port, datagram.data,
                                     datagram.length, datagram.interfaceIndex);
    if (sent < 0) result = SendResult::kNotSent;
  }
  CloseSocket(socket);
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
