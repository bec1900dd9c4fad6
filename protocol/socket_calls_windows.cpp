// SPDX-License-Identifier: MIT

#include <winsock2.h>
#include <ws2ipdef.h>
#include <ws2tcpip.h>

#include <array>
#include <string>

#include "protocol/socket_calls.h"

namespace tesk {
namespace {

SOCKET AsSocket(int socket) { return static_cast<SOCKET>(static_cast<UINT_PTR>(socket)); }

int AsInt(SOCKET socket) { return socket == INVALID_SOCKET ? -1 : static_cast<int>(socket); }

}  // namespace

int OpenUdpSocket() {
  // Not inherited: a program this one starts must not keep the unit port.
  return AsInt(
      ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
}

void CloseSocket(int socket) {
  if (socket >= 0) ::closesocket(AsSocket(socket));
}

int LastSocketError() { return ::WSAGetLastError(); }

std::string SocketErrorText(int error) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string said = length > 0 ? std::string(text, length) : std::string();
  if (text != nullptr) ::LocalFree(text);
  // The system ends its sentence with a full stop and a line break.
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == '.')) {
    said.pop_back();
  }
  return said.empty() ? "Windows Sockets error " + std::to_string(error) : said;
}

bool IsInterrupted(int error) { return error == WSAEINTR; }

bool IsWouldBlock(int error) { return error == WSAEWOULDBLOCK; }

// A port held by another socket is refused as in use, or, when that socket
// took it for itself alone, as access denied.
bool IsAddressInUse(int error) { return error == WSAEADDRINUSE || error == WSAEACCES; }

bool AllowBroadcast(int socket) {
  const BOOL on = TRUE;
  return ::setsockopt(AsSocket(socket), SOL_SOCKET, SO_BROADCAST,
                      reinterpret_cast<const char*>(&on), sizeof on) == 0;
}

int RequestReceiveBuffer(int socket, int request) {
  ::setsockopt(AsSocket(socket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&request),
               sizeof request);
  int granted = 0;
  int length = sizeof granted;
  if (::getsockopt(AsSocket(socket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&granted),
                   &length) != 0) {
    return 0;
  }
  return granted;
}

bool BindToAnyAddress(int socket, std::uint16_t port) {
  // Without this another program could bind the same port with
  // SO_REUSEADDR and take the units' replies from under this one.
  const BOOL exclusive = TRUE;
  ::setsockopt(AsSocket(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
               reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  return ::bind(AsSocket(socket), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

long SendDatagramTo(int socket, std::uint32_t address, std::uint16_t port, const std::uint8_t* data,
                    std::size_t length, unsigned interfaceIndex) {
  if (interfaceIndex != 0) {
    // The interface a datagram leaves by, for this socket alone, without a
    // route for the destination; the index goes in network order.
    const DWORD index = htonl(interfaceIndex);
    ::setsockopt(AsSocket(socket), IPPROTO_IP, IP_UNICAST_IF, reinterpret_cast<const char*>(&index),
                 sizeof index);
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = address;
  return ::sendto(AsSocket(socket), reinterpret_cast<const char*>(data), static_cast<int>(length),
                  0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// Windows has no eventfd, and its wait on sockets takes only sockets: the
// waker is a socket on the loopback address that sends itself a datagram.
SocketWaker::SocketWaker() : m_handle(OpenUdpSocket()) {
  if (m_handle < 0) return;
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof self;
  u_long nonBlocking = 1;
  if (::bind(AsSocket(m_handle), reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0 ||
      ::getsockname(AsSocket(m_handle), reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
      ::connect(AsSocket(m_handle), reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0 ||
      ::ioctlsocket(AsSocket(m_handle), FIONBIO, &nonBlocking) != 0) {
    CloseSocket(m_handle);
    m_handle = -1;
  }
}

SocketWaker::~SocketWaker() { CloseSocket(m_handle); }

void SocketWaker::Wake() {
  if (m_handle < 0) return;
  const char one = 1;
  ::send(AsSocket(m_handle), &one, 1, 0);
}

WaitOutcome WaitForDatagram(int socket, const SocketWaker* waker, int timeoutMs) {
  const int wake = waker != nullptr ? waker->m_handle : -1;
  std::array<WSAPOLLFD, 2> watched{};
  watched[0].fd = AsSocket(socket);
  watched[0].events = POLLRDNORM;
  watched[1].fd = AsSocket(wake);
  watched[1].events = POLLRDNORM;
  const int ready = ::WSAPoll(watched.data(), wake >= 0 ? 2 : 1, timeoutMs);
  if (ready < 0) {
    return ::WSAGetLastError() == WSAEINTR ? WaitOutcome::kInterrupted : WaitOutcome::kFailed;
  }
  if (wake >= 0 && watched[1].revents != 0) return WaitOutcome::kWoken;
  if (watched[0].revents != 0) return WaitOutcome::kDatagramWaits;
  return WaitOutcome::kTimedOut;
}

}  // namespace tesk
