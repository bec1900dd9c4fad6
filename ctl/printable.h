// SPDX-License-Identifier: MIT

// Text from the network made safe to write to a terminal or a log.
//
// A unit's host name and its legends are whatever bytes the unit sends. Written
// raw, a control character in one can move the cursor, clear the screen or set
// the terminal's title, and hide what teskctl reports. Every table cell and
// every message shows such a character escaped instead, visibly and without
// ambiguity: C0 controls and DEL as \xHH, C1 controls (U+0080-U+009F) as
// \uHHHH, and a backslash as \\. JSON and CSV output is left to their own
// escaping rules and does not pass through here.
#pragma once

#include <string>

namespace tesk::ctl {

// `utf8` with every control character escaped as above.
std::string Printable(const std::string& utf8);

}  // namespace tesk::ctl
