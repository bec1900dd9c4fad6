// SPDX-License-Identifier: MIT

#include <pthread.h>

#include <csignal>

#include "ctl/stop_signal.h"

namespace tesk::ctl {
namespace {

sigset_t StopSignals() {
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGTERM);
  sigaddset(&stopping, SIGINT);
  return stopping;
}

}  // namespace

StopSignal::StopSignal() {
  const sigset_t stopping = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
}

StopSignal::~StopSignal() = default;

void StopSignal::Wait() {
  const sigset_t stopping = StopSignals();
  int signal = 0;
  sigwait(&stopping, &signal);
}

// The signal is blocked in the waiter, so it waits for its sigwait even
// when sent before.
void StopSignal::Release(std::thread& waiter) { pthread_kill(waiter.native_handle(), SIGTERM); }

}  // namespace tesk::ctl
