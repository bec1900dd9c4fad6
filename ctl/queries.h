// SPDX-License-Identifier: MIT

// What teskctl asks of units and collects from them: discovery, status
// replies and zone tables, each attributed to the unit it came from.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "ctl/found_unit.h"
#include "ctl/progress.h"
#include "ctl/session.h"

namespace tesk::ctl {

struct ScanPlan {
  std::chrono::milliseconds wait{2000};
  // Where the discovery goes; empty: the limited broadcast on every
  // interface, as the window sends it.
  std::vector<std::uint32_t> targets;
};

// Sends the discovery as the plan says: the window's own, or the same
// datagram to each target.
void SendScanDiscovery(const ScanPlan& plan);

// Sends the discovery and collects announces until the wait ends. A unit
// that answers more than once (heard on two paths) is kept once, with its
// latest announce. Sorted as the window lists them.
std::vector<FoundUnit> Scan(Session& session, const ScanPlan& plan, Progress& progress);

// Asks the units at `indices` for their status, in the rounds attribution
// needs, each round waiting at most `timeout`. A unit that answers gets its
// status; one that does not keeps none.
void AskStatus(Session& session, std::vector<FoundUnit>& units,
               const std::vector<std::size_t>& indices, std::chrono::milliseconds timeout,
               Progress& progress);

// Asks one time zone display for its zone table, in the form its software
// speaks; empty when no table of that form arrives in time.
std::optional<Bytes> AskZoneTable(Session& session, const std::vector<FoundUnit>& units,
                                  std::size_t index, std::chrono::milliseconds timeout);

}  // namespace tesk::ctl
