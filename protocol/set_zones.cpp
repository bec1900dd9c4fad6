// SPDX-License-Identifier: MIT

#include "protocol/set_zones.h"

#include <algorithm>

#include "protocol/zone_rules.h"

namespace tesk {
namespace {

// Fills the zones of a set whose header is written and whose other bytes
// are zero.
template <std::size_t N>
void WriteZones(const ZoneTable& table, bool longForm, std::array<std::uint8_t, N>& set) {
  for (std::size_t j = 0; j < ZoneCountOf(longForm); ++j) {
    std::uint8_t* entry = set.data() + zones::EntryOffset(j);
    const std::size_t length = LegendLengthOf(table.legendLength[j]);
    // What an edit left past the length goes as it is, but the byte at the
    // length ends the text, and the last two bytes are never a legend's.
    auto legend = table.legend[j];
    legend[length] = 0;
    std::fill(legend.begin() + zones::kLegendMaxLength, legend.end(), 0);
    entry[zones::kEntryLocation] = table.location[j];
    entry[zones::kEntryFlags] = SentFlags(table.flags[j]);
    entry[zones::kEntryLegendLength] = static_cast<std::uint8_t>(length);
    std::transform(legend.begin(), legend.end(), entry + zones::kEntryLegend,
                   [longForm](std::uint8_t b) { return SentLegendByte(b, longForm); });
  }
}

}  // namespace

std::array<std::uint8_t, kZoneTableSize> BuildSetZonesShort(const UnitId& unit,
                                                            const ZoneTable& table) {
  std::array<std::uint8_t, kZoneTableSize> set;
  WriteCommandHeader(set.data(), set.size(), SetZonesType(false), unit);
  WriteZones(table, false, set);
  return set;
}

std::array<std::uint8_t, kZoneTableLongSize> BuildSetZonesLong(const UnitId& unit,
                                                               const ZoneTable& table) {
  std::array<std::uint8_t, kZoneTableLongSize> set;
  WriteCommandHeader(set.data(), set.size(), SetZonesType(true), unit);
  set[zones::kPageCount] = table.pageCount & zones::kPageCountMask;
  set[zones::kHoldTime] = table.holdTime;
  WriteZones(table, true, set);
  return set;
}

std::vector<std::uint8_t> BuildSetZones(const UnitId& unit, const ZoneTable& table, bool longForm) {
  if (longForm) {
    const auto set = BuildSetZonesLong(unit, table);
    return std::vector<std::uint8_t>(set.begin(), set.end());
  }
  const auto set = BuildSetZonesShort(unit, table);
  return std::vector<std::uint8_t>(set.begin(), set.end());
}

}  // namespace tesk
