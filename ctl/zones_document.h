// SPDX-License-Identifier: MIT

// A display's zone table as a JSON document, which `zones get` prints and
// `zones set` reads back:
//
//   {"version": 1, "mac": ..., "hostName": ..., "form": "short" | "long",
//    "zonesPerPage": 4, "pageCount": 2, "holdTime": 8,
//    "zones": [{"zone": 0, "location": 1,
//               "locationName": "01 - GMT/BST London, Lisbon",
//               "calendar": false, "flags": 0, "legend": "LONDON"}, ...]}
//
// The short form holds 16 zones and no page settings (pageCount and
// holdTime are null), the long form 30. A legend is up to 10 characters,
// each one byte on the wire: U+0000 to U+00FF stand for bytes 0x00 to 0xFF.
#pragma once

#include <string>

#include "ctl/found_unit.h"
#include "ctl/unit_fields.h"
#include "protocol/zone_table.h"

namespace tesk::ctl {

constexpr int kZonesSchemaVersion = 1;

// The number of zones the unit's form carries: 16 or 30.
std::size_t ZoneCount(const FoundUnit& unit);

// The document for a table the unit sent.
Json ZonesDocument(const FoundUnit& unit, const ZoneTable& table);

// Applies a document to the table the unit holds now, as the dialog's OK
// writes its controls into the record: what the document leaves out keeps
// the unit's value. On a fault leaves `table` unusable and sets `error` to
// one line naming the file and the position or key at fault.
bool ApplyZonesDocument(const std::string& text, const std::string& fileName, const FoundUnit& unit,
                        ZoneTable& table, std::string* error);

// The differences between what was sent and what the unit now holds, as
// one line each ("zone 3: location 54, unit has 0"); empty when it holds
// everything the set carried.
std::string ZoneDifferences(const FoundUnit& unit, const ZoneTable& sent, const ZoneTable& read);

}  // namespace tesk::ctl
