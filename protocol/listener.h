// The discovery listener: the only receiver of unit traffic.
//
// A worker thread that binds the unit port, sends the first discovery
// request, and then screens every datagram it receives, posting each accepted
// one to its destination as a CUnitDataEvent. It touches nothing else.
#pragma once

#include <wx/event.h>
#include <wx/thread.h>

#include <atomic>
#include <cstdint>

#include "protocol/messages.h"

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
  int GrantedReceiveBuffer() const { return grantedReceiveBuffer_.load(); }

  // Whether the socket was bound (false until binding has been tried).
  bool IsListening() const { return listening_.load(); }

 protected:
  ExitCode Entry() override;

 private:
  wxEvtHandler* destination_;
  std::uint16_t port_;
  int wakeFd_ = -1;  // eventfd written by Stop()
  std::atomic<int> grantedReceiveBuffer_{0};
  std::atomic<bool> listening_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> entered_{false};  // Entry has begun: a thread that ended, not one never run
};
