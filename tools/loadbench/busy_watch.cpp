// SPDX-License-Identifier: MIT

#include "tools/loadbench/busy_watch.h"

#include <glib.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>

namespace tesk::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The poll function is a plain C callback without user data, so its state
// lives here. Only the GUI thread touches it: other threads that iterate
// the default context (none is expected) are passed through unmeasured.
pthread_t g_guiThread;
GPollFunc g_original = nullptr;
Clock::time_point g_lastReturn;
double g_longestMs = 0;
unsigned long g_polls = 0;

gint MeasuredPoll(GPollFD* fds, guint count, gint timeout) {
  if (!pthread_equal(pthread_self(), g_guiThread)) return g_original(fds, count, timeout);
  const auto entry = Clock::now();
  g_longestMs = std::max(g_longestMs,
                         std::chrono::duration<double, std::milli>(entry - g_lastReturn).count());
  ++g_polls;
  const gint result = g_original(fds, count, timeout);
  g_lastReturn = Clock::now();
  return result;
}

}  // namespace

bool BusyWatch::Install(std::string* error) {
  GMainContext* context = g_main_context_default();
  const GPollFunc current = g_main_context_get_poll_func(context);
  if (current == MeasuredPoll) return true;
  if (current != g_poll) {
    *error = "the default main context already has a poll function of its own";
    return false;
  }
  g_guiThread = pthread_self();
  g_original = current;
  Reset();
  g_main_context_set_poll_func(context, MeasuredPoll);
  return true;
}

void BusyWatch::Reset() {
  g_lastReturn = Clock::now();
  g_longestMs = 0;
  g_polls = 0;
}

double BusyWatch::LongestMs() { return g_longestMs; }

unsigned long BusyWatch::Polls() { return g_polls; }

}  // namespace tesk::bench
