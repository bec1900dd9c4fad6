// SPDX-License-Identifier: MIT

// teskctl's command line: subcommands, options and their help, and every
// check that needs no network, so that bad input is refused before
// anything is sent.
#pragma once

#include <optional>
#include <string>

#include "ctl/invocation.h"

namespace tesk::ctl {

struct ParsedCommandLine {
  std::optional<Invocation> invocation;  // empty when the run ends here
  int exitCode = kExitDone;              // for a run that ends here: 0 after help, 2 on a fault
  std::string out;                       // help text
  std::string err;                       // the fault, naming the argument
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace tesk::ctl
