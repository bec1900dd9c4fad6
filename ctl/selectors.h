// SPDX-License-Identifier: MIT

// Choosing units from what a scan found: by MAC, host name or address, all
// of them, by a host name pattern or by model class.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ctl/found_unit.h"

namespace tesk::ctl {

struct Selection {
  std::vector<std::string> units;  // each a MAC, a host name or an IPv4 address
  bool all = false;
  std::string match;                 // a shell pattern over host names; empty for none
  std::vector<std::string> exclude;  // shell patterns over host names to leave out
  std::optional<ModelClass> model;

  bool Empty() const { return units.empty() && !all && match.empty() && !model; }
};

// What kind of unit a selector names. A selector of digits and full stops
// only is meant as an address, so one that is not well formed is refused
// rather than taken for a host name.
enum class SelectorKind { kMac, kAddress, kHostName, kBadAddress };
SelectorKind KindOf(const std::string& selector);

// The first fault in the selection that needs no network to find, so that
// it is refused before anything is sent; empty when there is none.
std::string CheckSelection(const Selection& selection);

// Why a selection could not be met: a selector well formed but unanswered
// is the network's fault (a unit that is off), one that names several units
// where one is meant is the operator's.
enum class SelectFault { kNone, kAmbiguous, kNotAnswering };

struct Selected {
  std::vector<std::size_t> indices;  // into the units given, in their order
  std::string error;                 // set when the selection cannot be met
  SelectFault fault = SelectFault::kNone;
};

// The units the selection names. Each UNIT must name at least one unit; a
// MAC or an address that several units answer for is ambiguous, and so is a
// host name that several units carry where only one unit is wanted. --match
// and --model narrow what the rest selects, or select on their own when
// nothing else is given; --exclude leaves out what it matches. An error
// lists the candidates.
Selected Select(const std::vector<FoundUnit>& units, const Selection& selection, bool exactlyOne);

// Whether the selection names each of its units by MAC or address alone, so
// that a scan can end as soon as each has answered.
bool NamesUnitsExactly(const Selection& selection);

// Whether the unit is the one `selector` (a MAC or an address) names.
bool IsNamedBy(const FoundUnit& unit, const std::string& selector);

// One line per unit, as the error messages list candidates.
std::string CandidateLines(const std::vector<FoundUnit>& units,
                           const std::vector<std::size_t>& indices);

}  // namespace tesk::ctl
