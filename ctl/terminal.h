// SPDX-License-Identifier: MIT

// What teskctl asks of the terminal it runs in, on each system.
#pragma once

#include <cstdio>

namespace tesk::ctl {

// Once, before the first output: standard output and standard error take
// the UTF-8 that teskctl writes and the terminal escapes of its progress
// line, byte for byte, and a reader that has gone away (a closed pipe) is
// a failed write to report like a full disk, not the end of teskctl.
void PrepareTerminal();

// Whether `stream` is a terminal (a console window on Windows), where a
// question may be asked and a progress line shown.
bool IsTerminal(std::FILE* stream);

}  // namespace tesk::ctl
