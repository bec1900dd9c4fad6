// SPDX-License-Identifier: MIT

// teskctl's command line: subcommands, options and their help, and every
// check that needs no network, so that bad input is refused before
// anything is sent.
#pragma once

#include <memory>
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

// Reads argument vectors one after another, each exactly as a command line
// of its own would read it. Building the parser costs about ten parses (as
// measured in the fuzzing build), so whatever reads many builds it once.
class CommandLine {
 public:
  CommandLine();
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  ParsedCommandLine Parse(int argc, const char* const* argv);

 private:
  struct Parser;
  std::unique_ptr<Parser> m_parser;
};

// One argument vector, read by a command line of its own: teskctl's.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace tesk::ctl
