// SPDX-License-Identifier: MIT

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "protocol/socket_calls.h"

namespace tesk {

// Wraps the Linux socket calls, which leave their error in errno, and adds an eventfd by which one
// thread ends another's poll. A caller reads LastSocketError() straight after a failure, before
// another call can overwrite errno. WaitForDatagram polls the waker's eventfd beside the datagram
// socket but does not read it, so a waker once woken stays readable and later waits on it return
// kWoken at once.
int OpenUdpSocket() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP); }

void CloseSocket(int socket) {
  if (socket >= 0) ::close(socket);
}

int LastSocketError() { return errno; }

std::string SocketErrorText(int error) { return std::strerror(error); }

bool IsInterrupted(int error) { return error == EINTR; }

bool IsWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

bool IsAddressInUse(int error) { return error == EADDRINUSE; }

bool AllowBroadcast(int socket) {
  const int on = 1;
  return ::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

// A refused request is not an error here: the socket keeps the size it had, and the read-back
// reports that.
int RequestReceiveBuffer(int socket, int request) {
  ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &request, sizeof request);
  int granted = 0;
  socklen_t length = sizeof granted;
  if (::getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0) return 0;
  return granted;
}

bool BindToAnyAddress(int socket, std::uint16_t port) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  return ::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

long SendDatagramTo(int socket, std::uint32_t address, std::uint16_t port, const std::uint8_t* data,
                    std::size_t length, unsigned interfaceIndex) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  // Already in network order, so unlike the port it is not swapped.
  to.sin_addr.s_addr = address;
  if (interfaceIndex == 0) {
    return ::sendto(socket, data, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // The interface index in an IP_PKTINFO control message picks the way out
  // for this one datagram, without privilege and without a route for the
  // destination.
  iovec payload{const_cast<std::uint8_t*>(data), length};
  // CMSG_FIRSTHDR hands back a cmsghdr pointer into these bytes, hence the alignment. CMSG_SPACE
  // counts the trailing padding and CMSG_LEN does not: on 64-bit Linux, 32 against 28 for the
  // 12-byte in_pktinfo.
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  msghdr message{};
  message.msg_name = &to;
  message.msg_namelen = sizeof to;
  message.msg_iov = &payload;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  // Needs msg_control and msg_controllen set first, since it finds the header through them.
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = IPPROTO_IP;
  header->cmsg_type = IP_PKTINFO;
  header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
  in_pktinfo info{};
  info.ipi_ifindex = static_cast<int>(interfaceIndex);
  std::memcpy(CMSG_DATA(header), &info, sizeof info);
  return ::sendmsg(socket, &message, 0);
}

SocketWaker::SocketWaker() : m_handle(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SocketWaker::~SocketWaker() {
  if (m_handle >= 0) ::close(m_handle);
}

void SocketWaker::Wake() {
  if (m_handle < 0) return;
  // An eventfd takes writes of eight bytes, added to its counter. Being non-blocking, the write
  // cannot stall the waking thread; if the counter is full it fails, but the eventfd is readable
  // by then anyway.
  const std::uint64_t one = 1;
  (void)!::write(m_handle, &one, sizeof one);
}

WaitOutcome WaitForDatagram(int socket, const SocketWaker* waker, int timeoutMs) {
  const int wakeFd = waker != nullptr ? waker->m_handle : -1;
  std::array<pollfd, 2> watched{{{socket, POLLIN, 0}, {wakeFd, POLLIN, 0}}};
  const int ready = ::poll(watched.data(), wakeFd >= 0 ? 2 : 1, timeoutMs);
  if (ready < 0) return errno == EINTR ? WaitOutcome::kInterrupted : WaitOutcome::kFailed;
  // Looked at before the socket, so that a steady stream of datagrams cannot hold back a stop.
  if (wakeFd >= 0 && watched[1].revents != 0) return WaitOutcome::kWoken;
  // Error bits such as POLLERR count too, so the caller's next receive meets the error.
  if (watched[0].revents != 0) return WaitOutcome::kDatagramWaits;
  return WaitOutcome::kTimedOut;
}

}  // namespace tesk
