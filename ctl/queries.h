// SPDX-License-Identifier: MIT

// What teskctl asks of units and collects from them: discovery, status
// replies and zone tables, each attributed to the unit it came from.
//
// Every question is asked only after whatever has already arrived is
// drained, so that a reply that was on its way before the question (a late
// answer to an earlier one, or a unit's unsolicited echo of a set) is never
// taken for its answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ctl/found_unit.h"
#include "ctl/progress.h"
#include "ctl/session.h"

namespace tesk::ctl {

// The units a scan keeps unless the operator gives --max-units.
constexpr std::size_t kDefaultMaxUnits = 10000;

// The most discoveries one scan sends. Where the system dropped answers
// for want of room, the units whose announces were lost answer the next
// discovery; a plant's burst is seldom lost the same way twice.
constexpr int kDiscoveryRounds = 4;

struct ScanPlan {
  std::chrono::milliseconds wait{2000};
  // Where the discovery goes; empty: the limited broadcast on every
  // interface, as the window sends it.
  std::vector<std::uint32_t> targets;
  // Called with each announce as it is heard; true ends the scan before
  // the wait is over. A command that names its units by MAC or address need
  // not wait for the rest of the network once they have answered.
  std::function<bool(const FoundUnit& heard)> enough;
  // Once it has enough, the scan still listens this long (within the wait),
  // so that a second unit that answers for the same MAC or address, which
  // answers the same discovery, is heard and the name found ambiguous.
  std::chrono::milliseconds linger{0};
  // The most units a scan keeps: a flood of announces from new MACs must
  // not grow teskctl without end. Announces of units already kept still
  // count; those of further units are counted and left out.
  std::size_t maxUnits = kDefaultMaxUnits;
  // The most discoveries: while the system drops answers, the discovery is
  // sent again, each round listening for the whole wait (or until enough),
  // until a round brings no drop and no unit not heard before.
  int rounds = kDiscoveryRounds;
};

struct ScanResult {
  std::vector<FoundUnit> units;  // sorted as the window lists them
  // False when the discovery could not leave by any interface (or, for
  // --to, no socket could be made): then nothing could have answered.
  bool discoverySent = true;
  // The MACs that more than one unit announced, in the window's text.
  std::vector<std::string> sharedMacs;
  // Each address of a unit's own that more than one unit announced, with
  // those units: "10.77.5.20: 00:1A:... name, 00:1A:... name".
  std::vector<std::string> sharedAddresses;
  // Announces of units beyond plan.maxUnits, which were not kept.
  std::size_t announcesLeftOut = 0;
  // The datagrams the system dropped on the unit port so far, for want of
  // room; empty where it cannot tell.
  std::optional<std::uint32_t> dropped;
  // Of those, the ones dropped while this scan listened, over all its
  // rounds; empty where the system cannot tell.
  std::optional<std::uint32_t> droppedInScan;
  // The discoveries sent.
  int rounds = 0;
  // Whether units may be missing: the last round's answers were dropped in
  // part, so a unit may have answered every discovery unheard.
  bool mayBeMissing = false;
};

// Which units announced an address of a unit's own (neither 0.0.0.0 nor
// the broadcast) that another unit announced too. A reply names no unit, so
// a reply from such an address could be either's: none is taken for them.
std::vector<bool> AddressShared(const std::vector<FoundUnit>& units);

// Sends the discovery as the plan says: the window's own, or the same
// datagram to each target. False when it could not be sent at all.
bool SendScanDiscovery(const ScanPlan& plan);

// Whether two announces come from the same unit: the same MAC, identifier
// and address. Units that share a MAC but differ in either are two units
// (a cloned configuration, or a fault a plant needs to hear of).
bool SameUnit(const FoundUnit& a, const FoundUnit& b);

// Sends the discovery and collects announces until the wait ends (or the
// plan has enough), again while answers were dropped (as the plan's rounds
// say). A unit heard more than once (on two paths, or in two rounds) is
// kept once, with its latest announce.
ScanResult Scan(Session& session, const ScanPlan& plan, Progress& progress);

// Asks the units at `indices` for their status, in the rounds attribution
// needs: the units with addresses of their own together, waiting at most
// `timeout`; then each unit reached by broadcast alone, all of them within
// one more `timeout` (a round ends as soon as its unit answers), so that the
// questions never take more than twice `timeout` however many units there
// are. A unit that answers gets its status; one that does not keeps none,
// nor does one whose address another unit shares (it is not asked). The
// count of units reached by broadcast that the time left no question for.
std::size_t AskStatus(Session& session, std::vector<FoundUnit>& units,
                      const std::vector<std::size_t>& indices, std::chrono::milliseconds timeout,
                      Progress& progress);

// Asks one time zone display for its zone table, in the form its software
// speaks; empty when no table of that form arrives in time, or when another
// unit shares the display's address (it is not asked).
std::optional<Bytes> AskZoneTable(Session& session, const std::vector<FoundUnit>& units,
                                  std::size_t index, std::chrono::milliseconds timeout);

// Throws away what has arrived and not been asked for.
void DrainQueued(Session& session);

}  // namespace tesk::ctl
