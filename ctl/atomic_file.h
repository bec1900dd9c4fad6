// SPDX-License-Identifier: MIT

// A file teskctl writes for another program to read (a metrics file a
// collector picks up on a timer, a fleet backup kept in version control):
// the reader must see the old file or the new one whole, never a part, and a
// failed run must leave the old one as it was.
#pragma once

#include <string>

namespace tesk::ctl {

// Writes `text` to `path` through a file beside it (its name begins with a
// dot, so that a collector's *.prom never matches it), readable by all,
// synced, then renamed over `path`. Empty on success, else the fault,
// naming the file.
std::string WriteFileAtomically(const std::string& path, const std::string& text);

}  // namespace tesk::ctl
