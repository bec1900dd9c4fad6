// SPDX-License-Identifier: MIT

// The texts of the detail pane, made from a unit record alone so that they
// can be checked line by line without a window.
#pragma once

#include <wx/string.h>

#include <cstdint>

class CClockNode;

namespace tesk {

// The Device Info and Network Info sections that a selection writes into
// the cleared pane, ending with an empty line.
wxString UnitInfoText(const CClockNode& unit);

// The Synchronisation section, with the NTP Servers section when the unit
// synchronises by NTP and its device type shows server states. A status
// reply appends it below whatever the pane holds.
wxString SyncInfoText(const CClockNode& unit);

// Whether SyncInfoText lists the unit's NTP servers.
bool ShowsNtpServers(std::uint8_t syncSource, std::uint32_t deviceType);

}  // namespace tesk
