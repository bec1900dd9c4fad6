// SPDX-License-Identifier: MIT

// Unit values turned into the texts that the list, the detail pane and the
// dialogs show. Every code-to-name mapping is total: codes outside a table
// get its fallback name. Trailing spaces are part of the display.
#pragma once

#include <wx/string.h>

#include <cstdint>

namespace tesk {

wxString FormatMac(const std::uint8_t* mac);    // "00:1A:2B:3C:4D:5E"
wxString FormatAddress(std::uint32_t address);  // bytes in memory order, "192.168.1.20"
wxString FormatVersion(std::uint16_t version);  // high and low byte, "%X.%X"
wxString FormatStatusByte(std::uint8_t value);  // "%X"
wxString FormatDeviceType(std::uint32_t word);  // "0x%08X"

wxString IpModeName(std::uint8_t ipMode, std::uint16_t softwareVersion);
wxString SyncSourceName(std::uint8_t source);
wxString LockedText(std::uint8_t locked);
wxString NtpAddressModeName(std::uint8_t mode);
wxString EnabledText(std::uint8_t enabled);
wxString LockStateName(std::uint8_t state);

// The model label for a device type word.
wxString ModelLabel(std::uint32_t deviceType);

}  // namespace tesk
