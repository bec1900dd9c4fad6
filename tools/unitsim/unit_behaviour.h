// SPDX-License-Identifier: MIT

// How a simulated unit answers and obeys what it hears on the unit port.
//
// A datagram is first classified once (what it asks, whether any unit would
// take it at all), then offered to each unit that heard it. Window- and
// socket-free, so a test can feed it any bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tools/unitsim/fleet.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk::sim {

enum class Action {
  kNone,
  kAnnounce,   // answers a discovery
  kStatus,     // answers a status request
  kZoneTable,  // answers a zone table request
  kSetNetwork,
  kSetNtp,
  kSetZones,
  kReboot,
  kFirmwareMode,
};

const char* ActionName(Action action);

// What one datagram asks of the units that hear it.
struct Request {
  std::uint16_t type = 0;  // 0 when the datagram is too short to hold one
  Action action = Action::kNone;
  const char* refusal = nullptr;  // why no unit takes it; set exactly when action is kNone
  bool forEveryUnit = false;      // a discovery names no unit
  UnitId unitId{};
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
};

// Checks the type and the exact length that a unit accepts for it.
Request Classify(const std::uint8_t* data, std::size_t length);

// Whether the request is this unit's: a discovery is every unit's, any other
// command only the unit's whose identifier it carries.
bool IsFor(const SimUnit& unit, const Request& request);

struct UnitReaction {
  bool acted = false;
  const char* refusal = nullptr;         // why this unit, although addressed, did nothing
  std::optional<unitwire::Bytes> reply;  // what the unit sends back, if anything
  bool addressChanged = false;           // the unit now answers on another address
};

// The unit obeys a request that IsFor it: answers a query from its current
// state, or changes its state as the command says, from its next answer on.
UnitReaction Apply(SimUnit& unit, const Request& request);

// What the unit currently sends.
unitwire::Bytes AnnounceOf(const SimUnit& unit);
unitwire::Bytes StatusOf(const SimUnit& unit);
unitwire::Bytes ZoneTableOf(const SimUnit& unit);  // the form its announced version gives

// The software version the tool reads from the unit's announce: the 76-byte
// form carries none, so such a unit reads as version 0 and speaks the short
// zone table form.
std::uint16_t AnnouncedSoftwareVersion(const SimUnit& unit);

bool IsZoneDisplay(const SimUnit& unit);

}  // namespace tesk::sim
