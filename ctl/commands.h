// SPDX-License-Identifier: MIT

// The subcommands: each scans, selects its units, acts, and reports one
// line per unit, returning the exit code a script branches on.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "ctl/invocation.h"

namespace tesk::ctl {

struct Console {
  std::ostream& out;  // results
  std::ostream& err;  // faults and refusals
  // Asks the operator a yes/no question; empty when there is no terminal
  // to ask on.
  std::function<std::optional<bool>(const std::string& question)> ask;
};

class Session;

// Opens the unit port and runs the command on it.
int Run(const Invocation& invocation, Console& console);
// Runs the command on a session already open (or one without a socket).
int RunOn(const Invocation& invocation, Console& console, Session& session);

}  // namespace tesk::ctl
