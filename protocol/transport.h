// The send routines: every datagram the tool sends leaves through here.
//
// Each routine opens its own IPv4 UDP socket, sends one datagram to the unit
// port and closes the socket again. They differ only in the length they send
// and in when they ask for broadcast permission. All of them pass through one
// primitive, which tests replace to see every datagram without a network.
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
};

// Creates a socket, sets broadcast permission when asked, sends the datagram
// (when there is data) and closes the socket. Returns false only when no
// socket could be created; the result of the send itself is not examined.
using SendPrimitive = bool (*)(const Datagram&);

// The real primitive, over the system's socket layer.
bool SendOverSocket(const Datagram& datagram);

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
// The same request to one given address, such as the directed broadcast of
// a routed subnet or a single unit, with broadcast permission set so that a
// directed broadcast is not refused.
bool SendDiscoveryTo(std::uint32_t address);

}  // namespace tesk
