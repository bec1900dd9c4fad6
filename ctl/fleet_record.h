// SPDX-License-Identifier: MIT

// What a backup says against what the fleet holds now: the differences
// `diff` reports, and the sets `restore` would send to put a unit back,
// with every value refused that a set or the unit cannot carry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ctl/fleet_backup.h"
#include "ctl/found_unit.h"
#include "ctl/outgoing.h"
#include "protocol/set_network.h"
#include "protocol/set_ntp.h"
#include "protocol/zone_table.h"

namespace tesk::ctl {

// One field of the document whose value differs, each value as JSON text
// ("none" where one side has no such field, a zone of the other form).
struct Changed {
  std::string field;  // "network.address", "ntp[1].enabled", "zones.zones[3].legend"
  std::string saved;
  std::string now;
};

// Every field that differs between the saved unit and the unit as it is
// now, in the document's order. Sections either side did not answer are
// not compared, nor is whether the unit was complete.
std::vector<Changed> Differences(const SavedUnit& saved, const SavedUnit& now);

// One value a restore cannot send, by the field of the document.
struct Refusal {
  std::string field;
  std::string reason;
};

// The sets that put `target` back to `saved`; each empty when the unit
// holds those values already or it was not asked for. `zones` is the
// display's table as it holds it now, where it sent one.
struct RestorePlan {
  std::optional<NetworkSettings> network;
  NetworkChoice networkChoice;  // what a read-back holds it to
  std::optional<NtpServerSettings> ntp;
  NtpChoice ntpChoice;
  std::optional<ZoneTable> zones;
  std::vector<Refusal> refusals;  // when any, nothing of this unit is to be sent

  bool Empty() const { return !network && !ntp && !zones; }
};

struct RestoreSets {
  bool network = true;
  bool ntp = true;
  bool zones = true;
};

// The same rules hold for a unit's own backup and for another's restored
// onto it (a replacement): what the unit's form or a set cannot carry is
// refused, by field, so that nothing of it is sent.
RestorePlan PlanRestore(const SavedUnit& saved, const FoundUnit& target,
                        const std::optional<ZoneTable>& zones, const RestoreSets& sets);

}  // namespace tesk::ctl
