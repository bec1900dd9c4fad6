// SPDX-License-Identifier: MIT

#include <unistd.h>

#include <csignal>

#include "ctl/terminal.h"

namespace tesk::ctl {

void PrepareTerminal() { std::signal(SIGPIPE, SIG_IGN); }

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

}  // namespace tesk::ctl
