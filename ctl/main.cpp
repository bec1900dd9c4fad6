// SPDX-License-Identifier: MIT

// teskctl: the command-line companion of Tesk, for bulk, scripted and
// unattended work on the same units, through the same window-free core.
#include <cstdio>
#include <iostream>
#include <string>

#include "ctl/command_line.h"
#include "ctl/commands.h"
#include "ctl/message_stream.h"
#include "ctl/progress.h"
#include "ctl/run_guard.h"
#include "ctl/terminal.h"
#include "protocol/character_type.h"

namespace {

// A yes/no question on the terminal; none when standard input is not one.
std::optional<bool> AskOnTerminal(const std::string& question) {
  if (!tesk::ctl::IsTerminal(stdin)) return std::nullopt;
  std::cerr << "teskctl: " << question << " [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes";
}

int Work(int argc, char** argv) {
  // Host names are read in the operator's character set, as the window reads
  // them; a locale that is not installed leaves the C locale's fallbacks.
  tesk::TakeCharacterTypeFromEnvironment();
  const tesk::ctl::ParsedCommandLine parsed = tesk::ctl::ParseCommandLine(argc, argv);
  std::cout << parsed.out;
  std::cerr << parsed.err;
  if (!parsed.invocation) return parsed.exitCode;
  if (parsed.invocation->quiet) tesk::ctl::Progress::Silence();
  tesk::ctl::MessageStream messages(std::cerr);
  messages.tie(&std::cout);  // as std::cerr is, so that a log keeps the order
  tesk::ctl::Console console{std::cout, messages, &AskOnTerminal};
  return tesk::ctl::Run(*parsed.invocation, console);
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that has gone away (a closed pipe) is a failed write to report
  // like a full disk, not a signal that ends teskctl without a word.
  tesk::ctl::PrepareTerminal();
  const int code = tesk::ctl::Guarded([&] { return Work(argc, argv); }, std::cerr);
  // std::cout writes through stdout, which holds what is not yet written.
  return tesk::ctl::WithOutputChecked(code, stdout, std::cerr);
}
