// Sends a command built for one unit through the send routine its message
// type takes.
#pragma once

#include "units/fleet.h"

namespace tesk {

// Returns what the routine returns: false only when no socket could be
// created.
bool SendUnitCommand(const UnitCommand& command);

}  // namespace tesk
