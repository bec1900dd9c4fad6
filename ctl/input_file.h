// SPDX-License-Identifier: MIT

// A file the operator names on the command line, read whole before anything
// is sent, with one line that says why when it cannot be.
#pragma once

#include <cstddef>
#include <string>

namespace tesk::ctl {

// More than any document teskctl reads can hold; a larger input (a device,
// a log given by mistake) is refused rather than read into memory.
constexpr std::size_t kMaxInputBytes = 16 * 1024 * 1024;

// Reads `path` ("-" for standard input) into `text`. Empty on success;
// otherwise the fault, naming the file: missing, a directory, not
// readable, or too large.
std::string ReadInputFile(const std::string& path, std::string* text);

}  // namespace tesk::ctl
