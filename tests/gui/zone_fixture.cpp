// SPDX-License-Identifier: MIT

#include "tests/gui/zone_fixture.h"

#include <sstream>

#include "protocol/screening.h"
#include "protocol/unit_event.h"

namespace tesk::test {

AnnounceFields ZoneTest::ListDisplay(std::uint16_t softwareVersion, bool shortAnnounce) {
  Command(ID_SCAN);
  m_display = UnitNamed("zones", 7);
  // The upper half, 0x0001, makes the unit a zone display; the 5 below it is only a variant.
  m_display.deviceType = 0x00010005;
  m_display.softwareVersion = softwareVersion;
  // The version stays in `m_display` even when the short announce cannot carry it, so the returned
  // fields may say 0x0254 for a unit that reported none.
  m_display.shortForm = shortAnnounce;
  Announce(m_display);
  m_sends.Clear();
  return m_display;
}

void ZoneTest::DeliverTable(const Bytes& table) {
  // Any size other than the long one is treated as the short event; the check against Screen below
  // then stops a table of neither size.
  const int id = table.size() == kZoneTableLongSize ? ID_ZONE_TABLE_LONG : ID_ZONE_TABLE;
  Screened screened = Screen(table.data(), table.size());
  // ASSERT_EQ leaves only this function, so after a failure the calling test still runs on.
  ASSERT_EQ(screened.eventId, id) << "the listener would not pass this table on";
  CUnitDataEvent event(id, std::move(screened.block));
  // The event is handled before this call returns, including any modal dialog it opens. Callers
  // can thus wrap DeliverTable in wxTEST_DIALOG and check the record straight afterwards.
  m_frame->ProcessWindowEvent(event);
}

CClockNode* ZoneTest::SelectedRecord() const {
  const long row = SelectedRow();
  if (row < 0) return nullptr;
  // Looks the record up by the row's MAC text, not its row number, so the list and the fleet need
  // not share an order.
  return FindUnit(tesk::FrameProbe::FleetOf(*m_frame).Units(),
                  List()->GetItemText(row, MyListControl::kMacColumn));
}

ZoneTableFields NumberedZones(bool longForm, std::uint8_t code, std::uint8_t pages) {
  ZoneTableFields f;
  f.longForm = longForm;
  f.zonesPerPageByte = code;
  f.pageCountByte = pages;
  f.holdTimeByte = 12;
  f.zones.resize(longForm ? zones::kLongCount : zones::kShortCount);
  for (std::size_t j = 0; j < f.zones.size(); ++j) {
    const std::string legend = "L" + std::to_string(j);
    // Starts at 1 so that an entry left at zero cannot pass for zone 0. Legends grow with the
    // number: "L9" has length 2, "L10" length 3.
    f.zones[j].location = static_cast<std::uint8_t>(j + 1);
    f.zones[j].legendLength = static_cast<std::uint8_t>(legend.size());
    f.zones[j].legend = Legend(legend);
  }
  return f;
}

Bytes ExpectedSet(ZoneTableFields wire, const UnitId& unit) {
  wire.zonesPerPageByte = 0;
  Bytes set = ZoneTableBytes(wire);
  const Bytes header = ShortCommand(wire.longForm ? MSG_SET_ZONES_LONG : MSG_SET_ZONES, unit);
  // Only the front of the table is overwritten, so the page count, hold time and entries stay as
  // serialised wherever the header does not reach. The table must be at least as long as the
  // header.
  std::copy(header.begin(), header.end(), set.begin());
  return set;
}

std::string FirstDifference(const Bytes& actual, const Bytes& expected) {
  if (actual.size() != expected.size()) {
    return "size " + std::to_string(actual.size()) + " != " + std::to_string(expected.size());
  }
  // Equal sizes are settled above, so one bound serves both arrays.
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    std::ostringstream out;
    out << "byte " << i;
    if (i >= zones::kFirstEntry) {
      // Quotient and remainder locate the byte: an offset of two entries plus 3 past `kFirstEntry`
      // reads as zone 2, entry byte 3.
      out << " (zone " << (i - zones::kFirstEntry) / zones::kEntrySize << ", entry byte "
          << (i - zones::kFirstEntry) % zones::kEntrySize << ")";
    }
    // The casts print numbers; a stream would write these bytes as characters.
    out << ": " << int(actual[i]) << " != " << int(expected[i]);
    return out.str();
  }
  return "";
}

std::string TableDifference(const ZoneTable& a, const ZoneTable& e) {
  std::ostringstream out;
  if (a.zonesPerPageCode != e.zonesPerPageCode) out << "zones per page; ";
  if (a.pageCount != e.pageCount) out << "page count; ";
  if (a.holdTime != e.holdTime) out << "hold time; ";
  // Unlike FirstDifference, this goes on after a mismatch and gathers them all, as in "page count;
  // zone 3; ".
  for (std::size_t j = 0; j < ZoneTable::kZones; ++j) {
    if (a.location[j] != e.location[j] || a.flags[j] != e.flags[j] ||
        a.legendLength[j] != e.legendLength[j] || a.legend[j] != e.legend[j]) {
      out << "zone " << j << "; ";
    }
  }
  return out.str();
}

}  // namespace tesk::test
