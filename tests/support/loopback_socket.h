// SPDX-License-Identifier: MIT

// A UDP socket of the test's own on loopback, bound to a port the system
// picks, for the suites that put datagrams on a socket the product reads.
// The product's own socket calls are what these suites test, so the test's
// side of the wire is written with each system's calls in a file of that
// system, not through them.
#pragma once

#include <cstdint>
#include <vector>

namespace tesk::test {

class LoopbackSocket {
 public:
  // `receiveBuffer` bytes asked for as the socket's receive buffer, before
  // it is bound; 0 leaves the system's default.
  explicit LoopbackSocket(int receiveBuffer = 0);
  ~LoopbackSocket();
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  // Made and bound, its port known.
  bool Bound() const { return m_bound; }
  // As the product's socket calls hold a socket.
  int Fd() const { return m_fd; }
  std::uint16_t Port() const { return m_port; }  // host order

  // One datagram to 127.0.0.1:`port`, sent whole.
  bool SendTo(std::uint16_t port, const std::vector<std::uint8_t>& bytes) const;
  bool SendTo(const LoopbackSocket& to, const std::vector<std::uint8_t>& bytes) const {
    return SendTo(to.Port(), bytes);
  }
  // Waits up to `timeoutMs` for a datagram to wait on the socket.
  bool WaitReadable(int timeoutMs) const;
  // The next datagram, up to 2048 bytes, and its sender's address (network
  // order), within `timeoutMs`; false when none came.
  bool Receive(int timeoutMs, std::vector<std::uint8_t>* bytes, std::uint32_t* source) const;

 private:
  int m_fd = -1;
  bool m_bound = false;
  std::uint16_t m_port = 0;
};

// A UDP socket of the test's own, bound only when asked, that sends to a
// port on 127.0.0.1: a unit's side of the wire, on any loopback address.
class UdpSocket {
 public:
  UdpSocket();
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  int Fd() const { return m_fd; }
  // Binds to `address` (host order; 0 for every address) and `port`.
  bool Bind(std::uint32_t address, std::uint16_t port);
  // The receive buffer the system gives the socket, in bytes.
  int ReceiveBuffer() const;
  bool SendTo(std::uint16_t port, const std::vector<std::uint8_t>& bytes) const;

 private:
  int m_fd = -1;
};

// 127.0.0.1 as the product holds an address: network order.
std::uint32_t LoopbackAddress();
// A host-order address in network order.
std::uint32_t NetworkOrder(std::uint32_t address);

}  // namespace tesk::test
