// SPDX-License-Identifier: MIT

// The tables a person reads on a terminal; every line fits 80 columns, and
// every text a unit sent is shown with its control characters escaped
// (ctl/printable.h), so that a host name cannot move the cursor or clear
// the screen.
#pragma once

#include <string>
#include <vector>

#include "ctl/found_unit.h"

namespace tesk::ctl {

constexpr std::size_t kTableWidth = 79;  // a full 80th column wraps on some terminals

// One row per unit (host name, MAC, address, IP mode, model class and
// software version); with status, the synchronisation and the four NTP
// servers on indented lines beneath it.
std::string UnitsTable(const std::vector<FoundUnit>& units, bool withStatus);

// Every field of one unit, one per line, as show prints it.
std::string UnitDetails(const FoundUnit& unit, bool withStatus);

// The text cut or padded to exactly `width` characters (UTF-8 characters,
// not bytes); a cut text ends in "~".
std::string Cell(const std::string& text, std::size_t width);

}  // namespace tesk::ctl
