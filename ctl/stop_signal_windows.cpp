// SPDX-License-Identifier: MIT

#include <windows.h>

#include <condition_variable>
#include <mutex>

#include "ctl/stop_signal.h"

namespace tesk::ctl {
namespace {

std::mutex g_lock;
std::condition_variable g_changed;
bool g_stop = false;

void RequestStop() {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_stop = true;
  }
  g_changed.notify_all();
}

// Ctrl-C, Ctrl-Break, the console closing, logoff and shutdown: the console
// calls this on a thread of its own.
BOOL WINAPI OnConsoleEvent(DWORD) {
  RequestStop();
  return TRUE;
}

}  // namespace

StopSignal::StopSignal() { ::SetConsoleCtrlHandler(&OnConsoleEvent, TRUE); }

StopSignal::~StopSignal() { ::SetConsoleCtrlHandler(&OnConsoleEvent, FALSE); }

void StopSignal::Wait() {
  std::unique_lock<std::mutex> hold(g_lock);
  g_changed.wait(hold, [] { return g_stop; });
}

void StopSignal::Release(std::thread&) { RequestStop(); }

}  // namespace tesk::ctl
