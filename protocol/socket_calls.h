// SPDX-License-Identifier: MIT

// The few socket calls whose spelling differs between BSD sockets and
// Windows Sockets, so that everything above them reads the same on both.
//
// A socket is held as an int on both systems. Windows hands out a SOCKET,
// a pointer-sized handle, but its handles carry only 32 significant bits
// (so that 32- and 64-bit programs can share them), and INVALID_SOCKET
// narrows to -1: an int keeps every value the system can give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tesk {

// A UDP socket over IPv4, not handed to programs this one starts; -1 when
// none can be made (the reason in LastSocketError()).
int OpenUdpSocket();

// Closes a socket that OpenUdpSocket() made. Nothing for -1.
void CloseSocket(int socket);

// The error of the last socket call that failed on this thread (errno on
// BSD sockets, the Windows Sockets error on Windows).
int LastSocketError();
// That error in the system's words, for a message.
std::string SocketErrorText(int error);
// What the callers tell apart in an error.
bool IsInterrupted(int error);
bool IsWouldBlock(int error);
bool IsAddressInUse(int error);

// Lets the socket send to a broadcast address. False when refused.
bool AllowBroadcast(int socket);
// Asks for a receive buffer of `request` bytes; what the system granted,
// 0 when it does not say.
int RequestReceiveBuffer(int socket, int request);
// Binds to 0.0.0.0:`port` (host order). False, with the error set, when not.
bool BindToAnyAddress(int socket, std::uint16_t port);

// Sends one datagram to `address` (network order) and `port` (host order),
// by the interface with index `interfaceIndex` when that is not 0, where
// the routing table would pick another or none. The bytes sent, or -1.
long SendDatagramTo(int socket, std::uint32_t address, std::uint16_t port, const std::uint8_t* data,
                    std::size_t length, unsigned interfaceIndex);

enum class WaitOutcome {
  kDatagramWaits,  // something waits on the socket
  kWoken,          // the waker was woken
  kTimedOut,
  kInterrupted,  // a signal came: look again
  kFailed,       // the sockets themselves are broken
};

// Wakes a thread waiting in WaitForDatagram from another thread: Stop()
// must not wait for the next datagram, which may never come.
class SocketWaker {
 public:
  SocketWaker();
  ~SocketWaker();
  SocketWaker(const SocketWaker&) = delete;
  SocketWaker& operator=(const SocketWaker&) = delete;

  // False when the system gave nothing to wake with: the waiter then looks
  // at its stop request now and then instead.
  bool Valid() const { return m_handle >= 0; }
  void Wake();

 private:
  friend WaitOutcome WaitForDatagram(int, const SocketWaker*, int);
  int m_handle = -1;  // an eventfd, or a loopback socket that wakes itself
};

// Waits until a datagram waits on `socket`, `waker` (may be null) is
// woken, or `timeoutMs` pass (-1: no limit; 0: only looks).
WaitOutcome WaitForDatagram(int socket, const SocketWaker* waker, int timeoutMs);

}  // namespace tesk
