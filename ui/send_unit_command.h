// SPDX-License-Identifier: MIT

// Sends a command the unit rules built for one unit: the message catalogue
// gives its type the routine, as for every other command.
#pragma once

#include "protocol/send_command.h"
#include "units/unit_rules.h"

namespace tesk {

// Returns what the routine returns; false when nothing was sent.
inline bool SendUnitCommand(const UnitCommand& command) {
  return SendCommand(command.type, command.bytes, command.address);
}

}  // namespace tesk
