// SPDX-License-Identifier: MIT

// The JSON that scan and show print: one schema whatever the count.
//
//   {"version": 1,
//    "units": [ {announce fields..., "status": null | {...}} ],
//    "discovery": {...}}
//
// "status" is null unless status was asked for; then it holds "answered",
// the synchronisation fields and "ntpServers", four entries for a unit that
// answered and an empty array for one that did not. Texts are as the unit
// sent them, decoded; the writer escapes what RFC 8259 asks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ctl/unit_fields.h"

namespace tesk::ctl {

constexpr int kJsonSchemaVersion = 1;

// What a run's discovery came to, beside its units or results:
//
//   "discovery": {"rounds": 1, "dropped": 0 | null, "unitsMayBeMissing": false}
//
// "dropped" counts the datagrams the system dropped on the unit port for
// want of room while the discovery listened (null where it cannot tell);
// the discovery is sent again while they are, and "unitsMayBeMissing" says
// that the last round still lost some.
struct DiscoveryFacts {
  int rounds = 1;
  std::optional<std::uint32_t> dropped;
  bool unitsMayBeMissing = false;
};

Json DiscoveryObject(const DiscoveryFacts& facts);

// With `discovery`, the document carries it.
Json UnitsDocument(const std::vector<FoundUnit>& units, bool withStatus,
                   const std::optional<DiscoveryFacts>& discovery = std::nullopt);

}  // namespace tesk::ctl
