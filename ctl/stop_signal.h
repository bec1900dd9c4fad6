// SPDX-License-Identifier: MIT

// The operator's or the system's request that a long-running teskctl stop
// (Ctrl-C, a service manager's stop), taken by a thread of its own.
#pragma once

#include <thread>

namespace tesk::ctl {

// Made before any other thread is: on POSIX systems the signals are then
// blocked in every thread made after, so that only the waiting one takes
// them.
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // Waits for a stop request, or for Release().
  void Wait();
  // Ends the Wait() of `waiter`, the thread that calls it, without a
  // request.
  void Release(std::thread& waiter);
};

}  // namespace tesk::ctl
