// SPDX-License-Identifier: MIT

#include "protocol/zone_table.h"

#include <algorithm>

namespace tesk {
namespace {

using Legend = std::array<std::uint8_t, zones::kLegendFieldSize>;

// The byte at the legend length ends the text, and the last two bytes of the
// field are never part of a legend; whatever a unit or an edit left there is
// cleared, so the record and every set carry the same clean field.
void ClearAfterLegend(Legend& legend, std::uint8_t length) {
  legend[length] = 0;
  std::fill(legend.begin() + zones::kLegendMaxLength, legend.end(), 0);
}

void LoadZones(ZoneTable& table, const std::uint8_t* data, std::size_t count) {
  for (std::size_t j = 0; j < count; ++j) {
    const std::uint8_t* entry = data + zones::EntryOffset(j);
    table.location[j] = entry[zones::kEntryLocation];
    table.flags[j] = entry[zones::kEntryFlags];  // kept whole; only two bits go back
    table.legendLength[j] = entry[zones::kEntryLegendLength] % zones::kLegendLengthModulus;
    std::copy_n(entry + zones::kEntryLegend, zones::kLegendFieldSize, table.legend[j].begin());
    ClearAfterLegend(table.legend[j], table.legendLength[j]);
  }
}

}  // namespace

bool ZoneTable::LoadShort(const std::uint8_t* data, std::size_t size) {
  if (!data || size != kZoneTableSize) return false;
  zonesPerPageCode = data[zones::kZonesPerPage] & zones::kZonesPerPageMask;
  // Page settings exist only in the long form; the short one leaves them and
  // the zones it does not carry as they were.
  LoadZones(*this, data, zones::kShortCount);
  return true;
}

bool ZoneTable::LoadLong(const std::uint8_t* data, std::size_t size) {
  if (!data || size != kZoneTableLongSize) return false;
  zonesPerPageCode = data[zones::kZonesPerPage] & zones::kZonesPerPageMask;

  const std::uint8_t pages = data[zones::kPageCount] & zones::kPageCountMask;
  pageCount = (pages >= zones::kMinPageCount && pages <= zones::kMaxPageCount)
                  ? pages
                  : zones::kDefaultPageCount;

  const std::uint8_t hold = data[zones::kHoldTime];
  holdTime =
      (hold >= zones::kMinHoldTime && hold <= zones::kMaxHoldTime) ? hold : zones::kDefaultHoldTime;

  LoadZones(*this, data, zones::kLongCount);
  return true;
}

}  // namespace tesk
