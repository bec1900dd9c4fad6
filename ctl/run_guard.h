// SPDX-License-Identifier: MIT

// What stands between teskctl's work and the end of the process: a fault
// nobody caught and output that never arrived each end in one line on
// standard error and an exit code a script can branch on, never in an
// abort or in silence.
#pragma once

#include <cstdio>
#include <functional>
#include <ostream>

namespace tesk::ctl {

// Runs `work` and returns its exit code. An exception that escapes it is
// written to `err` as one line and ends the run with 2 when it lies in the
// input (a document or value teskctl could not take), else 1.
int Guarded(const std::function<int()>& work, std::ostream& err);

// Flushes `out`. When it could not take everything written to it (a full
// disk, a closed pipe), says so on `err` and returns 1 unless `code`
// already reports a fault; otherwise returns `code`.
int WithOutputChecked(int code, std::FILE* out, std::ostream& err);

}  // namespace tesk::ctl
