// SPDX-License-Identifier: MIT

// The units that the simulator plays: read from a fleet file, or generated
// by count for load runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/unitwire/unit_blocks.h"

namespace tesk::sim {

// One simulated unit: what it announces, what its status reply says, its
// zone table, and how long it waits before it answers.
struct SimUnit {
  unitwire::AnnounceFields announce;
  unitwire::StatusFields status;
  unitwire::ZoneTableFields zones;
  int replyDelayMs = 0;
  // What the unit hears and does nothing about, by action name
  // ("status", "set-ntp", ...): a unit that never answers, or one that
  // ignores every set.
  std::vector<std::string> ignores;
  // A unit that answers a set with the state it held before it, as some
  // units send their old table straight after a set and apply it after.
  bool echoesOldState = false;
  // How long a reboot keeps the unit silent; 0: it carries on at once.
  int rebootMs = 0;
  // While restarting (simulator time in microseconds), it hears nothing.
  long long downUntilUs = 0;
};

// Reads a fleet from JSON text. On any fault returns nothing and sets
// `error` to one line that names the field at fault ("units[2].address:
// ..."), so that a person can mend the file.
std::optional<std::vector<SimUnit>> ParseFleet(const std::string& text, std::string* error);

// As ParseFleet, from a file; the message starts with the file's path.
std::optional<std::vector<SimUnit>> LoadFleet(const std::string& path, std::string* error);

struct GeneratedFleet {
  std::size_t count = 0;
  std::uint32_t firstAddress = unitwire::Ip(10, 77, 1, 1);  // as held, network order
  std::uint32_t subnet = unitwire::Ip(255, 255, 0, 0);
  std::uint32_t gateway = unitwire::Ip(10, 77, 0, 1);
  int delayMs = 0;   // every unit waits at least this long
  int spreadMs = 0;  // plus a random share of this; 0 and 0 is "all at once"
  std::uint32_t seed = 1;
};

// `count` distinct units (MAC, identifier, address and host name all
// unique) on consecutive addresses, skipping those ending in .0 or .255.
// Empty, with `error` set, when the addresses would run out of the /16.
std::optional<std::vector<SimUnit>> GenerateFleet(const GeneratedFleet& plan, std::string* error);

// The identifier a unit gets when its fleet entry names none: its MAC, then
// the MAC's bytes in reverse order, so that distinct MACs give distinct ids.
UnitId DefaultUnitId(const std::array<std::uint8_t, 6>& mac);

}  // namespace tesk::sim
