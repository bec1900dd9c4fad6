// SPDX-License-Identifier: MIT

// A real main frame, without its listener, with every send captured, and
// the helpers that play the listener and the operator on it.
#pragma once

#include <wx/app.h>

#include <string>
#include <vector>

#include "tests/gui/gui_test.h"
#include "ui/frame_probe.h"
#include "ui/main_frame.h"
#include "ui/panes.h"

namespace tesk::test {

class FrameTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Deliver a block exactly as the listener does, and handle it now.
  void Announce(const AnnounceFields& fields);
  void Status(const StatusFields& fields);
  // Queue it for the frame as the listener thread does; it is handled when
  // the event loop next runs.
  void Queue(const AnnounceFields& fields);

  // The operator's actions on the list: each raises the list's events as a
  // click or a double click does.
  void Select(long row);
  void Deselect(long row);
  void Activate(long row);
  void Command(int id);  // a menu command, as the menu raises it

  MyListControl* List() const { return tesk::FrameProbe::UnitList(*m_frame); }
  std::string Cell(long row, int column) const;
  std::vector<std::string> Rows() const;       // "host|mac" per row, top to bottom
  long SelectedRow() const;                    // -1 when none
  std::vector<std::string> PaneLines() const;  // the detail text, line by line
  std::string StatusText() const;
  // Whether the detail pane's vertical scroll bar is on screen with text to
  // scroll to, once the pane has been laid out.
  bool PaneScrollBarShown() const;

  // The one datagram sent since the last take, checked for its destination,
  // broadcast permission and length; empty when there was not exactly one.
  Bytes OnlyDatagramTo(std::uint32_t address, bool broadcast, std::size_t length);

  CapturedSends m_sends;
  CMainFrame* m_frame = nullptr;
};

// Announce fields for a unit with this host name and last MAC byte, at
// 10.0.0.<last>, with an identifier of its own.
AnnounceFields UnitNamed(const std::string& hostName, std::uint8_t last);

// The 16 bytes of a short command for a unit.
Bytes ShortCommand(std::uint8_t type, const UnitId& unit);

// Checks one captured datagram: destination, port, broadcast permission and
// every byte.
void ExpectDatagram(const SentDatagram& sent, std::uint32_t address, bool broadcast,
                    const Bytes& bytes, const std::string& what);

}  // namespace tesk::test
