// SPDX-License-Identifier: MIT

// The discovery listener: the only receiver of unit traffic.
//
// A worker thread that binds the unit port, sends the first discovery
// request, and then screens every datagram it receives, posting each accepted
// one, with its sender's address, to its destination as a CUnitDataEvent. It
// touches nothing else. When it cannot bind the port, or the first discovery
// could not leave, or the system dropped answers on its socket, it says so
// to its destination with a plain menu-command event (ids below).
#pragma once

#include <wx/event.h>
#include <wx/thread.h>

#include <atomic>
#include <cstdint>

#include "protocol/messages.h"
#include "protocol/socket_calls.h"

// The listener's notices, raised on its destination as menu commands
// without data; the ids follow the listener's event ids.
enum ListenerNoticeId {
  ID_UNIT_PORT_HELD = 1004,      // the unit port could not be bound: nothing will be heard
  ID_DISCOVERY_NOT_SENT = 1005,  // the first discovery request left by no interface
  // The system dropped datagrams on the unit port for want of room: answers
  // may be missing. The event's extra long is the count since the socket
  // was opened, raised once for each burst in which it grew.
  ID_ANSWERS_DROPPED = 1006
};

class CDiscoBroadcastThread : public wxThread {
 public:
  // `destination` receives the events; it must outlive the thread's run,
  // which Stop() guarantees. `port` is the unit port except in tests.
  explicit CDiscoBroadcastThread(wxEvtHandler* destination, std::uint16_t port = tesk::kUnitPort);
  ~CDiscoBroadcastThread() override;

  // Wakes the blocked receive and waits until the thread has ended. Safe to
  // call when the thread has already ended (bind failed) or never ran.
  void Stop();

  // The receive buffer size the system granted on the listening socket, or
  // 0 before the socket exists.
  int GrantedReceiveBuffer() const { return m_grantedReceiveBuffer.load(); }

  // Whether the socket was bound (false until binding has been tried).
  bool IsListening() const { return m_listening.load(); }

 protected:
  ExitCode Entry() override;

 private:
  wxEvtHandler* m_destination;
  std::uint16_t m_port;
  tesk::SocketWaker m_waker;  // woken by Stop()
  std::atomic<int> m_grantedReceiveBuffer{0};
  std::atomic<bool> m_listening{false};
  std::atomic<bool> m_stopping{false};
  std::atomic<bool> m_entered{false};  // Entry has begun: a thread that ended, not one never run
  bool m_joined = false;               // Wait() has been called (by Stop(), on the owner's thread)
};
