// SPDX-License-Identifier: MIT

// The units a fleet backup document says the fleet holds: its MACs (and host
// names, for messages), read from the document teskctl backup writes. Only
// what a check needs is read; the rest of the document is left alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ctl/check_rules.h"
#include "ctl/fleet_backup.h"  // the document's schema and version

namespace tesk::ctl {

// The units of the document `text` (read from `source`, named in faults):
// empty with `error` set, naming the source as Printable() shows it, when
// it is not JSON, is of another schema or a version this teskctl does not
// know, or a unit has no MAC it can read. A MAC is written as MacText
// writes it, whatever case the document uses.
std::optional<std::vector<ExpectedUnit>> ReadFleetExpectation(const std::string& text,
                                                              const std::string& source,
                                                              std::string* error);

}  // namespace tesk::ctl
