// SPDX-License-Identifier: MIT

#include "dialogs/zone_pages.h"

#include <vector>

#include "protocol/narrow_text.h"
#include "units/zone_catalogue.h"

namespace tesk {

// Translates between what the time zone dialog shows and what a zone table holds: rows to zones,
// choice entries to codes, and legend text to bytes and back. No state is kept between calls.
// ShortFormPages builds on ZoneForRow, so both follow the same layout.
int ZoneForRow(std::uint16_t zonesPerPageCode, int page, int row) {
  // The code is one less than the zones per page: 9 means 10.
  const int perPage = zonesPerPageCode + 1;
  if (page < 0 || page >= kZonePages || row < 0 || row >= kZoneRows || row >= perPage) {
    return kNoZone;
  }
  // With 10 per page, page 1 runs from zone 19 down to 10. With 16, its row 0 gives 31, past the
  // last zone, and row 2 gives 29.
  const int zone = (page + 1) * perPage - 1 - row;
  return zone < static_cast<int>(ZoneTable::kZones) ? zone : kNoZone;
}

std::uint8_t ShortFormPages(std::uint16_t zonesPerPageCode) {
  std::uint8_t pages = zones::kMinPageCount;
  for (int p = 0; p < kZonePages; ++p) {
    for (int r = 0; r < kZoneRows; ++r) {
      if (ZoneIsSent(false, ZoneForRow(zonesPerPageCode, p, r))) {
        // Pages are visited in rising order, so the last one with a carried zone sets the count.
        pages = static_cast<std::uint8_t>(p + 1);
      }
    }
  }
  return pages;
}

std::uint8_t PageCountFromChoice(int selection) {
  // A read-only choice always has an entry; without one, one page is the
  // only count that every display can show.
  if (selection < 0) return zones::kMinPageCount;
  // Entries 0, 1 and 2 give 1, 2 and 3.
  return static_cast<std::uint8_t>(selection % zones::kMaxPageCount + 1);
}

std::uint8_t LocationFromChoice(int selection) {
  // C++ keeps the sign: -1 % 101 is -1, which one byte holds as 255.
  return static_cast<std::uint8_t>(selection % kLocationModulus);
}

int ChoiceForLocation(std::uint8_t location) {
  return location < kZoneCatalogueSize ? location : kNoChoice;
}

wxString LegendText(const ZoneTable& table, int zone) {
  const std::vector<std::uint8_t> bytes = LegendBytes(table, static_cast<std::size_t>(zone));
  return DecodeLegend(bytes.data(), bytes.size());
}

void StoreLegend(ZoneTable& table, int zone, const wxString& text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.length());
  for (const wxUniChar c : text) bytes.push_back(EncodeLegendChar(c));
  StoreLegendBytes(table, static_cast<std::size_t>(zone), bytes);
}

}  // namespace tesk
