// SPDX-License-Identifier: MIT

// How long the GUI thread stays away from its event loop.
//
// GLib's main loop calls the default context's poll function every time it
// waits for something to happen. From one poll's return to the next poll's
// entry the thread runs handlers, lays out and paints, and whatever arrives
// meanwhile (a click, a key, a repaint) waits. Wrapping that function
// measures those stretches from outside the toolkit, without changing it.
#pragma once

#include <string>

namespace tesk::bench {

class BusyWatch {
 public:
  // Wraps the default main context's poll function; call on the GUI thread
  // before the loop runs. Refuses, with the reason, when the context has a
  // poll function other than GLib's own: a toolkit that installed one would
  // be replaced by the wrapper, and what it measured would not be the loop
  // that normally runs.
  static bool Install(std::string* error);

  // Starts a new measuring window: the stretch in progress counts from now.
  static void Reset();

  // The longest stretch that ended since Reset, in milliseconds.
  static double LongestMs();

  // Polls the GUI thread entered since Reset: zero means the wrapper does
  // not see the loop, and LongestMs means nothing.
  static unsigned long Polls();
};

}  // namespace tesk::bench
