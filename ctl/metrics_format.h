// SPDX-License-Identifier: MIT

// A scan with status written in the Prometheus text exposition format, for
// the node exporter's textfile collector and for teskctl's own exporter.
//
// Every per-unit series is keyed by the unit's MAC alone, so that a unit
// keeps its series when it is renamed or readdressed; what a person reads
// (host name, model, software) is carried once, on tesk_unit_info, to be
// joined on the MAC in a query.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ctl/found_unit.h"

namespace tesk::ctl {

struct ScanFacts {
  double durationSeconds = 0;  // discovery and status questions together
  // The datagrams the system dropped on the unit port for want of room since
  // teskctl opened it; empty where the system cannot tell.
  std::optional<std::uint32_t> datagramsDropped;
  // The discoveries the scan sent: more than one where answers were dropped.
  int discoveryRounds = 1;
  // The last of them still lost answers: units may be missing.
  bool unitsMayBeMissing = false;
};

// The exposition of `units` (each asked for its status; one without a status
// did not answer). A MAC several units announce is written for the first of
// them only, since two series with one label set are not a valid exposition;
// a comment names it, and tesk_scan_shared_macs counts them.
std::string MetricsText(const std::vector<FoundUnit>& units, const ScanFacts& facts);

// A label value as the format writes it between its quotes: backslash,
// double quote and line feed escaped, everything else as it is.
std::string LabelValue(const std::string& utf8);

}  // namespace tesk::ctl
