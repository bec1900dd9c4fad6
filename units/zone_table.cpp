#include "units/zone_table.h"

#include <algorithm>

namespace tesk {
namespace {

using namespace zones;

// A legend field ends with a zero at its length, and its last two bytes,
// beyond the longest legend, are always zero.
void TerminateLegend(std::uint8_t* field, std::size_t length) {
  field[length] = 0;
  std::fill(field + kLegendMaxLength, field + kLegendFieldSize, std::uint8_t{0});
}

void LoadEntries(ZoneTable& t, const std::uint8_t* data, std::size_t count) {
  t.zonesPerPageCode = data[kZonesPerPage] & 0x0F;
  for (std::size_t j = 0; j < count; ++j) {
    const std::uint8_t* e = data + EntryOffset(j);
    t.location[j] = e[kEntryLocation];
    t.flags[j] = e[kEntryFlags];
    t.legendLength[j] = e[kEntryLegendLength] % (kLegendMaxLength + 1);
    std::copy_n(e + kEntryLegend, kLegendFieldSize, t.legend[j].begin());
    TerminateLegend(t.legend[j].data(), t.legendLength[j]);
  }
}

void WriteEntries(const ZoneTable& t, std::uint8_t* buffer, std::size_t count,
                  std::uint8_t legendMask) {
  for (std::size_t j = 0; j < count; ++j) {
    std::uint8_t* e = buffer + EntryOffset(j);
    e[kEntryLocation] = t.location[j];
    e[kEntryFlags] = t.flags[j] & kSentFlagsMask;
    const std::uint8_t length = t.legendLength[j] % (kLegendMaxLength + 1);
    e[kEntryLegendLength] = length;
    std::uint8_t* legend = e + kEntryLegend;
    for (std::size_t i = 0; i < kLegendFieldSize; ++i) legend[i] = t.legend[j][i] & legendMask;
    TerminateLegend(legend, length);
  }
}

}  // namespace

bool ZoneTable::LoadShort(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size != kZoneTableSize) return false;
  LoadEntries(*this, data, kShortCount);
  return true;
}

bool ZoneTable::LoadLong(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size != kZoneTableLongSize) return false;
  const std::uint8_t pages = data[kPageCount] & 0x0F;
  pageCount = (pages >= kMinPageCount && pages <= kMaxPageCount) ? pages : kDefaultPageCount;
  const std::uint8_t hold = data[kHoldTime];
  holdTime = (hold >= kMinHoldTime && hold <= kMaxHoldTime) ? hold : kDefaultHoldTime;
  LoadEntries(*this, data, kLongCount);
  return true;
}

void ZoneTable::WriteShort(std::uint8_t* buffer) const {
  if (buffer == nullptr) return;
  buffer[kPageCount] = 0;
  buffer[kHoldTime] = 0;
  WriteEntries(*this, buffer, kShortCount, kShortLegendMask);
}

void ZoneTable::WriteLong(std::uint8_t* buffer) const {
  if (buffer == nullptr) return;
  buffer[kPageCount] = pageCount & 0x0F;
  buffer[kHoldTime] = holdTime;
  WriteEntries(*this, buffer, kLongCount, 0xFF);
}

}  // namespace tesk
