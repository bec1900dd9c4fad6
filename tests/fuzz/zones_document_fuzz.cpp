// SPDX-License-Identifier: MIT

// Any text as the zones document `zones set` reads, against a short-form and
// a long-form display that each hold a fixed table.
//
// Checked for each form: the reader never throws; a refusal is one line that
// names the file and carries no control character, since it goes to the
// operator's terminal; what the form does not carry (the short form's zones
// 16-29, its page count and hold time) and what no document may change (zones
// per page) keep the unit's values; and a table the reader accepted survives
// the round trip: its own document read back onto it changes nothing, and
// read onto the unit's table it gives that same table again.

#include <cstring>
#include <exception>
#include <string>

#include "ctl/zones_document.h"
#include "tests/fuzz/fuzz_check.h"
#include "tools/unitwire/unit_blocks.h"

namespace {

using tesk::ZoneTable;
using tesk::ctl::FoundUnit;
using tesk::fuzz::Fold;
namespace zones = tesk::zones;

const char kFile[] = "wall.json";

struct Display {
  FoundUnit unit;
  ZoneTable held;  // what the unit holds before the document is read
  bool longForm;
};

FoundUnit Unit(std::uint16_t softwareVersion) {
  tesk::unitwire::AnnounceFields f;
  f.hostName = "World-Wall";
  f.deviceType = 0x00010010;
  f.softwareVersion = softwareVersion;
  auto unit = tesk::ctl::UnitFromAnnounce(tesk::unitwire::AnnounceBytes(f), f.address);
  FUZZ_CHECK(unit.has_value());
  return *unit;
}

// Every field away from its default, so that a value the reader writes where
// it should not shows; legends as each form keeps them (seven bits for the
// short form), zero past their length. The long form holds one location
// beyond the catalogue, as a unit may.
ZoneTable Held(bool longForm) {
  ZoneTable t;
  t.zonesPerPageCode = 4;
  t.pageCount = 2;
  t.holdTime = 17;
  for (std::size_t j = 0; j < ZoneTable::kZones; ++j) {
    t.location[j] = static_cast<std::uint8_t>((j * 7 + 1) % 100);
    t.flags[j] = static_cast<std::uint8_t>(j % 5 == 0 ? 0xA5 : j & 3);
    const std::size_t length = j % (zones::kLegendMaxLength + 1);
    t.legendLength[j] = static_cast<std::uint8_t>(length);
    for (std::size_t i = 0; i < length; ++i) {
      const unsigned byte = 'A' + (j + i) % 26 + (longForm && i == 1 ? 0x80 : 0);
      t.legend[j][i] = static_cast<std::uint8_t>(byte);
    }
  }
  if (longForm) t.location[11] = 163;
  return t;
}

Display* g_displays[2];

bool SameTable(const ZoneTable& a, const ZoneTable& b) {
  return a.zonesPerPageCode == b.zonesPerPageCode && a.pageCount == b.pageCount &&
         a.holdTime == b.holdTime && a.location == b.location && a.flags == b.flags &&
         a.legendLength == b.legendLength && a.legend == b.legend;
}

bool SevenBit(const ZoneTable& t) {
  for (std::size_t j = 0; j < zones::kShortCount; ++j) {
    for (std::size_t i = 0; i < t.legendLength[j]; ++i) {
      if (t.legend[j][i] > 0x7F) return false;
    }
  }
  return true;
}

// A control character a terminal would act on: C0, DEL, and C1 whether
// written as UTF-8 (C2 80 to C2 9F) or as a lone byte outside a sequence.
bool HasControl(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
    if (c >= 0x80 && c <= 0x9F) {
      // A continuation byte is part of a character only after a lead byte
      // and the continuations before it.
      std::size_t k = i;
      while (k > 0 && (static_cast<unsigned char>(text[k - 1]) & 0xC0) == 0x80) --k;
      if (k == 0 || static_cast<unsigned char>(text[k - 1]) < 0xC2) return true;
    }
  }
  return false;
}

bool Apply(const std::string& text, const Display& d, ZoneTable& table, std::string* error,
           tesk::ctl::ZonesGiven* given = nullptr) {
  try {
    return tesk::ctl::ApplyZonesDocument(text, kFile, d.unit, table, error, {}, given);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ApplyZonesDocument threw: %s\n", e.what());
    std::abort();
  }
}

std::string Dumped(const Display& d, const ZoneTable& table, int style) {
  const tesk::ctl::Json doc = tesk::ctl::ZonesDocument(d.unit, table);
  // As get prints it, on one line, and with every non-ASCII character escaped.
  return style == 0 ? doc.dump(2) : style == 1 ? doc.dump() : doc.dump(-1, ' ', true);
}

void Check(const std::string& text, const Display& d, int style) {
  ZoneTable table = d.held;
  std::string error;
  if (!Apply(text, d, table, &error)) {
    const std::string prefix = std::string(kFile) + ": ";
    FUZZ_CHECK(error.compare(0, prefix.size(), prefix) == 0);
    FUZZ_CHECK(!HasControl(error));
    Fold(error.size());
    return;
  }
  FUZZ_CHECK(error.empty());
  FUZZ_CHECK(table.zonesPerPageCode == d.held.zonesPerPageCode);
  if (!d.longForm) {
    FUZZ_CHECK(table.pageCount == d.held.pageCount);
    FUZZ_CHECK(table.holdTime == d.held.holdTime);
    for (std::size_t j = zones::kShortCount; j < ZoneTable::kZones; ++j) {
      FUZZ_CHECK(table.location[j] == d.held.location[j]);
      FUZZ_CHECK(table.flags[j] == d.held.flags[j]);
      FUZZ_CHECK(table.legendLength[j] == d.held.legendLength[j]);
      FUZZ_CHECK(table.legend[j] == d.held.legend[j]);
    }
  }
  for (std::size_t j = 0; j < ZoneTable::kZones; ++j) {
    FUZZ_CHECK(table.legendLength[j] <= zones::kLegendMaxLength);
  }

  // Were the unit to hold what was read, its own document read back would
  // change nothing. (A short-form unit keeps seven bits of a legend byte, so
  // a table with an eighth is not one it could hold.)
  const std::string echo = Dumped(d, table, style);
  ZoneTable again = table;
  tesk::ctl::ZonesGiven given;
  FUZZ_CHECK(Apply(echo, d, again, &error, &given));
  FUZZ_CHECK(SameTable(again, table));
  if (d.longForm || SevenBit(table)) {
    FUZZ_CHECK(tesk::ctl::ZoneDifferences(d.unit, table, given, again).empty());
  }

  // And the same document read onto what the unit held before gives it too.
  ZoneTable restored = d.held;
  FUZZ_CHECK(Apply(echo, d, restored, &error));
  FUZZ_CHECK(SameTable(restored, table));
  Fold(echo.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static Display shortDisplay{Unit(0x0253), Held(false), false};
  static Display longDisplay{Unit(0x0254), Held(true), true};
  g_displays[0] = &shortDisplay;
  g_displays[1] = &longDisplay;
  // The honest echo: what get prints for the unit's table, in every style,
  // reads back as that table with no difference to report.
  for (const Display* d : g_displays) {
    FUZZ_CHECK(tesk::ctl::ZoneCount(d->unit) ==
               (d->longForm ? zones::kLongCount : zones::kShortCount));
    for (int style = 0; style < 3; ++style) {
      ZoneTable table = d->held;
      std::string error;
      tesk::ctl::ZonesGiven given;
      FUZZ_CHECK(Apply(Dumped(*d, d->held, style), *d, table, &error, &given));
      FUZZ_CHECK(SameTable(table, d->held));
      FUZZ_CHECK(tesk::ctl::ZoneDifferences(d->unit, d->held, given, table).empty());
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const Display* d : g_displays) Check(text, *d, static_cast<int>(size % 3));
  return 0;
}
