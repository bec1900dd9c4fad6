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

void WriteZones(const ZoneTable& table, std::uint8_t* buffer, std::size_t count,
                std::uint8_t legendMask) {
  for (std::size_t j = 0; j < count; ++j) {
    std::uint8_t* entry = buffer + zones::EntryOffset(j);
    const std::uint8_t length = table.legendLength[j] % zones::kLegendLengthModulus;
    Legend legend = table.legend[j];
    ClearAfterLegend(legend, length);
    entry[zones::kEntryLocation] = table.location[j];
    entry[zones::kEntryFlags] = table.flags[j] & zones::kSentFlagsMask;
    entry[zones::kEntryLegendLength] = length;
    std::transform(legend.begin(), legend.end(), entry + zones::kEntryLegend,
                   [legendMask](std::uint8_t b) { return b & legendMask; });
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

void ZoneTable::WriteShort(std::uint8_t* buffer) const {
  if (!buffer) return;
  // No page settings in this form; the zones-per-page byte is reply-only.
  buffer[zones::kPageCount] = 0;
  buffer[zones::kHoldTime] = 0;
  buffer[zones::kZonesPerPage] = 0;
  WriteZones(*this, buffer, zones::kShortCount, zones::kShortLegendMask);
}

void ZoneTable::WriteLong(std::uint8_t* buffer) const {
  if (!buffer) return;
  buffer[zones::kPageCount] = pageCount & zones::kPageCountMask;
  buffer[zones::kHoldTime] = holdTime;
  buffer[zones::kZonesPerPage] = 0;
  WriteZones(*this, buffer, zones::kLongCount, zones::kLongLegendMask);
}

}  // namespace tesk
