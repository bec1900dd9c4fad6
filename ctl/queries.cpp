// SPDX-License-Identifier: MIT

#include "ctl/queries.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "ctl/attribution.h"
#include "ctl/outgoing.h"
#include "ctl/printable.h"
#include "protocol/messages.h"
#include "protocol/screening.h"
#include "protocol/transport.h"

namespace tesk::ctl {
namespace {

// Questions sent before what has arrived is taken in. Every unit asked
// answers at once, and the replies to a whole round of a large fleet sent
// in one go would overrun a receive buffer of the size a stock system
// grants before the first of them is read.
constexpr std::size_t kQuestionsBetweenReads = 64;

// As the window asks a unit it selects (a unit without an address of its
// own is asked by broadcast), then waits for the replies until `timeout`
// after the last question or until `take` has all it wants. What was queued
// before the round is no answer to it.
void AskRound(Session& session, const std::vector<FoundUnit>& units,
              const std::vector<std::size_t>& round, UnitCommand (*question)(const FoundUnit&),
              std::chrono::milliseconds timeout, const Session::Take& take) {
  DrainQueued(session);
  for (std::size_t n = 0; n < round.size(); ++n) {
    Send(question(units[round[n]]));
    if ((n + 1) % kQuestionsBetweenReads == 0 && session.Drain(take)) return;
  }
  session.Receive(Clock::now() + timeout, take);
}

std::uint16_t ZoneTableType(const FoundUnit& unit) {
  return UsesLongZoneForm(unit.announce.softwareVersion) ? MSG_ZONE_TABLE_LONG : MSG_ZONE_TABLE;
}

// How often a scan that may end early looks whether it has.
constexpr auto kEnoughCheck = std::chrono::milliseconds(10);

// Announces a scan holds as they came before it makes units of them: while
// a large plant's burst arrives, the socket is emptied first and units are
// made of what it held a few at a time between, so that the receive buffer
// a stock system grants is not overrun by the time spent on each. A flood
// is held back no further than this.
constexpr std::size_t kAnnouncesHeldBack = 8192;
// Units made between two looks at the socket: at a gigabit's 830000
// announces a second, fewer arrive meanwhile than a stock buffer holds.
constexpr std::size_t kUnitsBetweenLooks = 128;

struct HeldAnnounce {
  std::array<std::uint8_t, kAnnounceSize> bytes;
  std::uint32_t source;
};

using UnitKey = std::tuple<std::array<std::uint8_t, announce::kMacSize>, UnitId, std::uint32_t>;

UnitKey KeyOf(const FoundUnit& u) {
  return UnitKey{u.announce.mac, u.announce.unitId, u.announce.address};
}

}  // namespace

bool SendScanDiscovery(const ScanPlan& plan) {
  if (plan.targets.empty()) return BroadcastDiscovery() == SendResult::kSent;
  bool any = false;
  for (std::uint32_t target : plan.targets) any = SendDiscoveryTo(target) || any;
  return any;
}

bool SameUnit(const FoundUnit& a, const FoundUnit& b) { return KeyOf(a) == KeyOf(b); }

ScanResult Scan(Session& session, const ScanPlan& plan, Progress& progress) {
  ScanResult result;
  // Announces still queued from before are not answers to this discovery.
  DrainQueued(session);
  const std::optional<std::uint32_t> droppedBefore = session.Dropped();
  std::optional<std::uint32_t> droppedSoFar = droppedBefore;
  std::map<UnitKey, FoundUnit> heard;
  Clock::time_point end;
  bool enough = false;
  // Every announce of a batch is taken, the one that made it enough and
  // those after it alike; the scan then listens on until the linger ends.
  const auto takeIn = [&](const Bytes& block, std::uint32_t source) {
    auto unit = UnitFromAnnounce(block, source);
    if (!unit) return false;
    const UnitKey key = KeyOf(*unit);
    auto found = heard.find(key);
    if (found == heard.end()) {
      if (heard.size() >= plan.maxUnits) {
        ++result.announcesLeftOut;
        return false;
      }
      found = heard.emplace(key, FoundUnit{}).first;
    }
    FoundUnit& kept = found->second;
    kept = std::move(*unit);
    progress.Show("scanning: " + std::to_string(heard.size()) + " units");
    if (!enough && plan.enough && plan.enough(kept)) {
      enough = true;
      end = std::min(end, Clock::now() + plan.linger);
    }
    return false;
  };
  std::vector<HeldAnnounce> held;
  std::size_t heldTaken = 0;  // those of `held` already made units
  Bytes block;
  const auto takeHeld = [&](std::size_t most) {
    for (; most > 0 && heldTaken < held.size(); --most, ++heldTaken) {
      block.assign(held[heldTaken].bytes.begin(), held[heldTaken].bytes.end());
      takeIn(block, held[heldTaken].source);
    }
    if (heldTaken == held.size()) {
      held.clear();
      heldTaken = 0;
    }
  };
  // A scan that looks for named units makes each unit at once, to end as
  // soon as they have answered.
  const Session::Take take = [&](const Received& r) {
    if (r.type != MSG_ANNOUNCE) return false;
    if (plan.enough || r.block.size() != kAnnounceSize) return takeIn(r.block, r.source);
    held.push_back(HeldAnnounce{{}, r.source});
    std::copy(r.block.begin(), r.block.end(), held.back().bytes.begin());
    if (held.size() >= kAnnouncesHeldBack) takeHeld(held.size());
    return false;
  };
  held.reserve(kAnnouncesHeldBack);
  for (;;) {
    // A later round's discovery goes without a drain: late answers to the
    // one before are announces of units all the same.
    const bool sent = SendScanDiscovery(plan);
    if (result.rounds == 0 && !sent) {
      result.discoverySent = false;
      return result;
    }
    ++result.rounds;
    const std::size_t knownBefore = heard.size();
    end = Clock::now() + plan.wait;
    while (Clock::now() < end) {
      if (plan.enough) {
        session.Receive(std::min(end, Clock::now() + kEnoughCheck), take);
        continue;
      }
      // Whatever waits is taken in first; units are made while the socket
      // fills again, and the socket waited on only once all are made.
      session.DrainUntil(end, take);
      if (held.empty()) {
        session.Receive(std::min(end, Clock::now() + kEnoughCheck), take);
      } else {
        takeHeld(kUnitsBetweenLooks);
      }
    }
    takeHeld(held.size());
    const std::optional<std::uint32_t> droppedNow = session.Dropped();
    const bool droppedThisRound = droppedNow && droppedSoFar && *droppedNow > *droppedSoFar;
    droppedSoFar = droppedNow;
    // Settled: a first round that lost nothing, or a later one that lost
    // nothing and brought no unit the rounds before had not. A command that
    // has the units it names has enough, whatever else was lost.
    const bool newUnits = result.rounds > 1 && heard.size() > knownBefore;
    // Past --max-units no further round can add a unit that is kept: the
    // limit's own warning says that units were left out.
    const bool full = result.announcesLeftOut > 0;
    if (enough || full || (!droppedThisRound && !newUnits)) break;
    if (result.rounds >= plan.rounds) {
      result.mayBeMissing = true;
      break;
    }
  }
  progress.Done();
  result.dropped = session.Dropped();
  if (result.dropped && droppedBefore) result.droppedInScan = *result.dropped - *droppedBefore;
  result.units.reserve(heard.size());
  for (auto& entry : heard) result.units.push_back(std::move(entry.second));
  // The map's order puts units of one MAC next to each other.
  for (std::size_t i = 1; i < result.units.size(); ++i) {
    const FoundUnit& a = result.units[i - 1];
    const FoundUnit& b = result.units[i];
    if (a.announce.mac != b.announce.mac) continue;
    const std::string mac = MacText(b);
    if (result.sharedMacs.empty() || result.sharedMacs.back() != mac) {
      result.sharedMacs.push_back(mac);
    }
  }
  SortUnits(result.units);
  const std::vector<bool> shared = AddressShared(result.units);
  std::map<std::uint32_t, std::string> byAddress;
  for (std::size_t i = 0; i < result.units.size(); ++i) {
    result.units[i].addressShared = shared[i];
    if (!shared[i]) continue;
    const FoundUnit& u = result.units[i];
    std::string& line = byAddress[u.announce.address];
    line += (line.empty() ? AddressText(u.announce.address) + ": " : ", ") + MacText(u) + " " +
            Printable(HostNameText(u));
  }
  for (auto& entry : byAddress) result.sharedAddresses.push_back(std::move(entry.second));
  return result;
}

std::vector<bool> AddressShared(const std::vector<FoundUnit>& units) {
  const AddressBook book(units);
  std::vector<bool> shared(units.size(), false);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t a = units[i].announce.address;
    shared[i] = a != kAddressAny && a != kAddressBroadcast && !book.HasAddressOfItsOwn(i);
  }
  return shared;
}

std::size_t AskStatus(Session& session, std::vector<FoundUnit>& units,
                      const std::vector<std::size_t>& indices, std::chrono::milliseconds timeout,
                      Progress& progress) {
  std::size_t answered = 0;
  std::size_t unasked = 0;
  const AddressBook book(units);
  const std::vector<bool> shared = AddressShared(units);
  std::vector<std::size_t> asked;
  for (std::size_t i : indices) {
    if (!shared[i]) asked.push_back(i);
  }
  // Units reached by broadcast can only be told apart by asking them one
  // at a time; forty units without a lease would otherwise hold a command
  // for forty timeouts.
  std::optional<Clock::time_point> aloneEnd;
  for (const std::vector<std::size_t>& round : QueryRounds(units, asked)) {
    auto wait = timeout;
    if (round.size() == 1 && !book.HasAddressOfItsOwn(round.front())) {
      if (!aloneEnd) {
        aloneEnd = Clock::now() + timeout;
      } else {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(*aloneEnd - Clock::now());
        if (left.count() <= 0) {
          ++unasked;
          continue;
        }
        wait = std::min(timeout, left);
      }
    }
    std::size_t waiting = round.size();
    const RoundAttribution attribution(units, book, round);
    AskRound(session, units, round, &StatusRequest, wait, [&](const Received& r) {
      if (r.type != MSG_STATUS) return false;
      const auto owner = attribution.Owner(r.source);
      // The first reply counts; a second one from the same unit changes
      // nothing a script could rely on.
      if (!owner || units[*owner].status) return false;
      if (!AttachStatus(units[*owner], r.block)) return false;
      ++answered;
      progress.Show("status: " + std::to_string(answered) + " of " +
                    std::to_string(indices.size()) + " units answered");
      return --waiting == 0;
    });
  }
  progress.Done();
  return unasked;
}

std::optional<Bytes> AskZoneTable(Session& session, const std::vector<FoundUnit>& units,
                                  std::size_t index, std::chrono::milliseconds timeout) {
  const std::vector<std::size_t> round{index};
  std::optional<Bytes> table;
  if (AddressShared(units)[index]) return table;
  AskRound(session, units, round, &ZoneRequest, timeout, [&](const Received& r) {
    if (r.type != ZoneTableType(units[index])) return false;
    if (!Attribute(units, round, r.source)) return false;
    table = r.block;
    return true;
  });
  return table;
}

void DrainQueued(Session& session) {
  session.Drain([](const Received&) { return false; });
}

}  // namespace tesk::ctl
