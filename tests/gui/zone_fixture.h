// SPDX-License-Identifier: MIT

// The frame with a world time zone display listed and selected, and the
// helpers that deliver its zone table and build the set it should get back.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/tz_dialog.h"
#include "dialogs/tz_dialog_probe.h"
#include "tests/gui/frame_fixture.h"
#include "units/clock_node.h"

namespace tesk::test {

class ZoneTest : public FrameTest {
 protected:
  // Lists a display with this software version (the 76-byte announce when
  // `shortAnnounce`, which reports none) and leaves it selected, with the
  // sends so far forgotten.
  AnnounceFields ListDisplay(std::uint16_t softwareVersion, bool shortAnnounce = false);

  // Delivers a zone table as the listener does: 604 bytes as the short
  // event, 1052 as the long one.
  void DeliverTable(const Bytes& table);

  // The record of the selected row; null when none is selected.
  CClockNode* SelectedRecord() const;

  AnnounceFields m_display;  // the display ListDisplay listed last
};

// A table whose every zone is told apart: location j + 1, no flags, legend
// "L<j>"; `code` is the zones-per-page byte.
ZoneTableFields NumberedZones(bool longForm, std::uint8_t code, std::uint8_t pages);

// The set that the display should receive for a record holding `wire`: the
// same entries with the wire's values, the set's type and the unit's
// identifier, and a zero where the reply carried its zones-per-page code.
Bytes ExpectedSet(ZoneTableFields wire, const UnitId& unit);

// Names the first differing byte of two datagrams ("" when equal).
std::string FirstDifference(const Bytes& actual, const Bytes& expected);

// Every zone value of two records' tables, compared; "" when equal.
std::string TableDifference(const ZoneTable& actual, const ZoneTable& expected);

}  // namespace tesk::test
