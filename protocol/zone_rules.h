// SPDX-License-Identifier: MIT

// The rules of a zone table that hold wherever one is read, edited or set:
// the form a unit speaks and the fields each form carries, the flag bits a
// set carries and the calendar option among them, and what a legend is. The
// time zone dialog, the set builder and teskctl all go by these, so that a
// value one of them accepts is one the others send the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/announce.h"  // UsesLongZoneForm: the form a software version speaks
#include "protocol/messages.h"
#include "protocol/zone_table.h"

namespace tesk {

// --- Which fields each form carries ----------------------------------------
//
// The short form (software below 2.54) carries 16 zones and no page
// settings; the long form carries 30 zones, the page count and the hold
// time. The zones-per-page byte comes in a reply only: no set carries it, so
// it cannot be changed from here.

constexpr std::size_t ZoneCountOf(bool longForm) {
  return longForm ? zones::kLongCount : zones::kShortCount;
}
constexpr bool ZoneIsSent(bool longForm, int zone) {
  return zone >= 0 && static_cast<std::size_t>(zone) < ZoneCountOf(longForm);
}
constexpr bool CarriesPageSettings(bool longForm) { return longForm; }
constexpr bool kSetCarriesZonesPerPage = false;

// The type of the request, of the reply and of the set in the form.
constexpr std::uint16_t ZoneRequestType(bool longForm) {
  return longForm ? MSG_GET_ZONES_LONG : MSG_GET_ZONES;
}
constexpr std::uint16_t ZoneReplyType(bool longForm) {
  return longForm ? MSG_ZONE_TABLE_LONG : MSG_ZONE_TABLE;
}
constexpr std::uint16_t SetZonesType(bool longForm) {
  return longForm ? MSG_SET_ZONES_LONG : MSG_SET_ZONES;
}
constexpr std::size_t ZoneTableSizeOf(bool longForm) {
  return longForm ? kZoneTableLongSize : kZoneTableSize;
}

// --- Flags ------------------------------------------------------------------
//
// A reply's flag byte is kept whole, but a set carries only the bits of
// zones::kSentFlagsMask; the calendar option is bit 0 of them.

constexpr std::uint8_t SentFlags(std::uint8_t flags) { return flags & zones::kSentFlagsMask; }
// Whether a set carries every bit of `flags`, so that none is lost.
constexpr bool SetCarriesFlags(std::uint8_t flags) { return (flags & ~zones::kSentFlagsMask) == 0; }
constexpr bool IsCalendar(std::uint8_t flags) { return (flags & zones::kCalendarFlag) != 0; }
// `flags` with the calendar option on or off; the other bits stay.
constexpr std::uint8_t WithCalendar(std::uint8_t flags, bool on) {
  return static_cast<std::uint8_t>(on ? (flags | zones::kCalendarFlag)
                                      : (flags & ~zones::kCalendarFlag));
}

// --- Legends ----------------------------------------------------------------
//
// A legend is up to zones::kLegendMaxLength bytes. Its length byte is taken
// modulo zones::kLegendLengthModulus, so it never runs past the field. The
// long form sends the bytes as they are; a short-form unit takes 7-bit
// legends, and its set clears the top bit of every byte.

constexpr std::size_t kMaxLegendLength = zones::kLegendMaxLength;

constexpr std::size_t LegendLengthOf(std::uint8_t lengthByte) {
  return lengthByte % zones::kLegendLengthModulus;
}
constexpr std::uint8_t LegendMaskOf(bool longForm) {
  return longForm ? zones::kLongLegendMask : zones::kShortLegendMask;
}
// A legend byte as the set of the form sends it.
constexpr std::uint8_t SentLegendByte(std::uint8_t byte, bool longForm) {
  return byte & LegendMaskOf(longForm);
}
// Whether the form sends `byte` unchanged.
constexpr bool LegendByteFitsForm(std::uint8_t byte, bool longForm) {
  return SentLegendByte(byte, longForm) == byte;
}
// Whether a set of the form carries the legend unchanged: no longer than a
// legend may be, and every byte one the form sends as it is.
bool LegendFitsForm(const std::vector<std::uint8_t>& bytes, bool longForm);

// The legend of zone `zone` (below ZoneTable::kZones) as the table holds it:
// its first LegendLengthOf(length byte) bytes.
std::vector<std::uint8_t> LegendBytes(const ZoneTable& table, std::size_t zone);

// Stores a legend into zone `zone`: the length is the byte count modulo
// zones::kLegendLengthModulus, the bytes up to it, and a zero byte after
// them; the bytes beyond that keep what they held.
void StoreLegendBytes(ZoneTable& table, std::size_t zone, const std::vector<std::uint8_t>& bytes);

}  // namespace tesk
