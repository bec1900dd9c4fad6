// SPDX-License-Identifier: MIT

// Runs a piece of a test in a forked child, for what must not touch the test
// process itself: a network namespace entered, root dropped. The child's
// findings come back as text through a pipe, with how the child ended.
#pragma once

#include <functional>
#include <string>

namespace tesk::test {

struct ChildOutcome {
  bool ran = false;   // false: no pipe or no child could be made (`said` says why)
  std::string said;   // what the child wrote
  int exitCode = -1;  // -1 when it did not exit by itself
  int signal = 0;     // the signal that ended it, if one did

  // How the child ended, when that is itself a fault: empty after an exit
  // with 0.
  std::string Abnormal() const;
};

// Forks, runs `body` in the child and ends the child with what it returns;
// the text `body` leaves in its argument is handed back.
ChildOutcome RunInChild(const std::function<int(std::string* said)>& body);

}  // namespace tesk::test
