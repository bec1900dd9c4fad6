// SPDX-License-Identifier: MIT

// How the time zone dialog's pages and rows map onto a record's zones, and
// how its choices and legend texts become zone values. Window-free, so every
// rule is checked without a display.
#pragma once

#include <wx/string.h>

#include <cstdint>

#include "protocol/zone_rules.h"
#include "protocol/zone_table.h"

namespace tesk {

// One page of rows for every page a display can cycle through.
constexpr int kZonePages = zones::kMaxPageCount;
constexpr int kZoneRows = 10;  // rows offered on each page
constexpr int kNoZone = -1;    // a row that shows no zone and stays hidden
constexpr int kNoChoice = -1;  // a choice control without a selection
constexpr int kLocationModulus = 101;

// The zone that row `row` of page `page` edits, for a table with the given
// zones-per-page code: with Z zones per page, (page + 1) * Z - 1 - row, so
// each page lists its zones from the highest down. kNoZone for a row beyond
// Z, and for one whose zone would lie past the record's 30: a table with more
// than ten zones per page cannot be shown in full, and no row may reach
// outside the record.
int ZoneForRow(std::uint16_t zonesPerPageCode, int page, int row);

// The pages a short-form unit's zones can be edited on: every page that
// shows at least one zone its set carries (1 to 3). Its table has no page
// count of its own, so the dialog offers these and no choice.
std::uint8_t ShortFormPages(std::uint16_t zonesPerPageCode);

// The page count for the page-count choice's selected entry (1 to 3).
std::uint8_t PageCountFromChoice(int selection);

// The location code for a zone choice's selected entry, modulo 101 and in
// one byte, so a choice without a selection stores 255.
std::uint8_t LocationFromChoice(int selection);

// The zone choice entry that shows a location code; kNoChoice for a code
// beyond the catalogue.
int ChoiceForLocation(std::uint8_t location);

// The legend of zone `zone` as text, one character per byte (LegendBytes).
wxString LegendText(const ZoneTable& table, int zone);

// Stores a legend text into zone `zone` as StoreLegendBytes does, each
// character as an 8-bit byte ("?" where one cannot be).
void StoreLegend(ZoneTable& table, int zone, const wxString& text);

}  // namespace tesk
