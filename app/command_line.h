// SPDX-License-Identifier: MIT

// The command line, read before the toolkit starts.
//
// The toolkit only looks at its arguments once it has a display, and it
// answers --help and any unknown option on standard error with a failing
// status. Reading the line first lets --help and --version work anywhere (a
// terminal without X, a packaging script) and gives a mistyped option the
// usual exit status 2, while the toolkit's own options pass through to it
// untouched.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tesk {

enum class CommandLineAction {
  kStart,    // hand the line to the toolkit and open the window
  kHelp,     // print the usage to standard output
  kVersion,  // print "tesk VERSION" to standard output
  kRefuse,   // print the problem and the usage to standard error
};

struct CommandLineVerdict {
  CommandLineAction action = CommandLineAction::kStart;
  std::string problem;  // what was wrong, for kRefuse only
};

// What the arguments after the program name ask for. The whole line is
// checked first: one faulty argument refuses it even beside --help.
CommandLineVerdict ReadCommandLine(const std::vector<std::string>& args);

// The usage, as --help prints it and the man page lists it.
std::string UsageText();

// "tesk VERSION" and a line break.
std::string VersionText();

// Reads argv and answers --help, --version and a faulty line on the given
// streams. Returns the exit status when the program ends here, or nothing
// when the toolkit should start.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err);

}  // namespace tesk
