// SPDX-License-Identifier: MIT

// The set-zones command: the zone values of a time zone display in the form
// its software speaks, 604 bytes (16 zones) or 1052 (30 zones and the page
// settings).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "protocol/messages.h"
#include "protocol/zone_table.h"

namespace tesk {

// The whole datagram of each form. Every zone it carries goes with its
// location, the flag bits a set carries, its length (modulo 11) and its
// legend field as held, except that the byte at the length and the field's
// last two bytes are zero; the short form clears the top bit of every
// legend byte. The zones-per-page byte is reply-only and goes out as zero;
// the short form carries no page settings, the long form the low four bits
// of the page count and the hold time as held.
std::array<std::uint8_t, kZoneTableSize> BuildSetZonesShort(const UnitId& unit,
                                                            const ZoneTable& table);
std::array<std::uint8_t, kZoneTableLongSize> BuildSetZonesLong(const UnitId& unit,
                                                               const ZoneTable& table);

// The datagram of the form `longForm` names, sized for it.
std::vector<std::uint8_t> BuildSetZones(const UnitId& unit, const ZoneTable& table, bool longForm);

}  // namespace tesk
