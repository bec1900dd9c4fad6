// SPDX-License-Identifier: MIT

// The send routines: every datagram the tool sends leaves through here.
//
// Each routine opens its own IPv4 UDP socket, sends one datagram to the unit
// port and closes the socket again. They differ only in the length they send
// and in when they ask for broadcast permission. A datagram to the limited
// broadcast goes once by every interface that can carry it
// (protocol/interfaces.h), so that units on every segment hear it. All of
// them pass through one primitive, which tests replace to see every datagram
// without a network.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tesk {

// An address as held: four bytes in network order.
constexpr std::uint32_t kAddressAny = 0x00000000;
constexpr std::uint32_t kAddressBroadcast = 0xFFFFFFFF;  // 255.255.255.255

// What the primitive is asked to do for one datagram.
struct Datagram {
  std::uint32_t address;     // destination, network order as held
  std::uint16_t port;        // destination port, host order
  bool broadcast;            // whether the socket's broadcast permission is set
  const std::uint8_t* data;  // may be null: then nothing is sent
  std::size_t length;
  unsigned interfaceIndex;  // the interface to leave by; 0: the one the routing table picks
};

// How far one datagram got. The routines' results keep only whether a
// socket could be made; the discovery's callers also need to know whether
// it left at all.
enum class SendResult {
  kNoSocket,  // no socket could be created: nothing was sent
  kNotSent,   // the system refused the datagram (no route, network down)
  kSent,      // the datagram left (which says nothing of a unit hearing it)
};

// Creates a socket, sets broadcast permission when asked, sends the datagram
// (when there is data; kSent without it) by the interface asked for and
// closes the socket.
using SendPrimitive = SendResult (*)(const Datagram&);

// The real primitive, over the system's socket layer.
SendResult SendOverSocket(const Datagram& datagram);

// Replaces the primitive for the duration of a scope (tests).
class ScopedSendPrimitive {
 public:
  explicit ScopedSendPrimitive(SendPrimitive primitive);
  ~ScopedSendPrimitive();
  ScopedSendPrimitive(const ScopedSendPrimitive&) = delete;
  ScopedSendPrimitive& operator=(const ScopedSendPrimitive&) = delete;

 private:
  SendPrimitive m_previous;
};

// address 0 goes to 255.255.255.255; broadcast permission always set.
bool Send16(const std::uint8_t* data, std::uint32_t address);
bool Send320(const std::uint8_t* data, std::uint32_t address);
bool Send604(const std::uint8_t* data, std::uint32_t address);
// As the others; broadcast permission is set for 0 and for 255.255.255.255.
bool Send1052(const std::uint8_t* data, std::uint32_t address);
// 0 and 255.255.255.255 go to 255.255.255.255 with broadcast permission;
// any other address as given, without it.
bool SendVariable(std::uint32_t address, const std::uint8_t* data, std::size_t length);
// The 76-byte discovery request to 255.255.255.255.
bool SendDiscovery();
// The same, saying whether it left by any interface: kSent when it did.
SendResult BroadcastDiscovery();
// The same request to one given address, such as the directed broadcast of
// a routed subnet or a single unit, with broadcast permission set so that a
// directed broadcast is not refused.
bool SendDiscoveryTo(std::uint32_t address);

}  // namespace tesk
