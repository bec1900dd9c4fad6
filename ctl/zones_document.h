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

#include <array>
#include <string>
#include <vector>

#include "ctl/found_unit.h"
#include "ctl/outcome.h"
#include "ctl/unit_fields.h"
#include "protocol/zone_table.h"

namespace tesk::ctl {

constexpr int kZonesSchemaVersion = 1;

// Unit text one character per byte, as legends are written: U+0000 to U+00FF
// stand for bytes 0x00 to 0xFF, so that every byte sequence has one text and
// comes back from it as it was.
std::string OneByteText(const std::vector<std::uint8_t>& bytes);

// "line L, column C" (from 1) of a byte offset in a document, for the
// parser's faults in any document teskctl reads.
std::string TextPosition(const std::string& text, std::size_t offset);
// The bytes of such a text; false, with `badChar` the 1-based position of
// the first character above U+00FF, when there is one.
bool OneByteBytes(const std::string& utf8, std::vector<std::uint8_t>* bytes, std::size_t* badChar);

// The number of zones the unit's form carries: 16 or 30.
std::size_t ZoneCount(const FoundUnit& unit);

// The document for a table the unit sent.
Json ZonesDocument(const FoundUnit& unit, const ZoneTable& table);

// Which values a document gave, so that a read-back compares exactly those.
struct ZonesGiven {
  bool pageCount = false;
  bool holdTime = false;
  std::array<bool, ZoneTable::kZones> location{};
  std::array<bool, ZoneTable::kZones> flags{};  // by "flags" or "calendar"
  std::array<bool, ZoneTable::kZones> legend{};
};

struct ZonesOptions {
  // The document may name another unit (its pages copied to this one).
  bool otherUnit = false;
};

// Applies a document to the table the unit holds now, as the dialog's OK
// writes its controls into the record: what the document leaves out keeps
// the unit's value. A value the unit's form or the set cannot carry is
// refused rather than masked: a legend byte above 0x7F for the short form,
// flag bits the set does not carry (unless the unit holds them already), a
// calendar option that contradicts the flags given beside it, a
// zonesPerPage other than the unit's (no set carries it), a legend longer
// than ten bytes; and so is a document of another unit unless the options
// allow it. On a fault leaves `table` unusable and sets `error` to one line
// naming the file and the position or key at fault. `given`, when not
// null, learns which values the document gave.
bool ApplyZonesDocument(const std::string& text, const std::string& fileName, const FoundUnit& unit,
                        ZoneTable& table, std::string* error, const ZonesOptions& options = {},
                        ZonesGiven* given = nullptr);

// Each value the document gave (`asked`, as asked) that the unit does not
// hold now (`read`); empty when it holds them all.
std::vector<Difference> ZoneDifferences(const FoundUnit& unit, const ZoneTable& asked,
                                        const ZonesGiven& given, const ZoneTable& read);

}  // namespace tesk::ctl
