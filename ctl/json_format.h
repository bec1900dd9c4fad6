// SPDX-License-Identifier: MIT

// The JSON that scan and show print: one schema whatever the count.
//
//   {"version": 1,
//    "units": [ {announce fields..., "status": null | {...}} ]}
//
// "status" is null unless status was asked for; then it holds "answered",
// the synchronisation fields and "ntpServers", four entries for a unit that
// answered and an empty array for one that did not. Texts are as the unit
// sent them, decoded; the writer escapes what RFC 8259 asks.
#pragma once

#include <string>
#include <vector>

#include "ctl/unit_fields.h"

namespace tesk::ctl {

constexpr int kJsonSchemaVersion = 1;

Json UnitsDocument(const std::vector<FoundUnit>& units, bool withStatus);

}  // namespace tesk::ctl
