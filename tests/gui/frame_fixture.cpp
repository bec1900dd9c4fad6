// SPDX-License-Identifier: MIT

#include "tests/gui/frame_fixture.h"

#include <gtk/gtk.h>
#include <wx/app.h>

#include <algorithm>

#include "protocol/screening.h"
#include "protocol/unit_event.h"

namespace tesk::test {

// m_sends is a member, so it is constructed before this runs and destroyed after TearDown: it
// outlives the frame at both ends.
void FrameTest::SetUp() {
  m_frame = tesk::FrameProbe::NewWithoutListener("Tesk", wxPoint(50, 50), wxSize(800, 600));
  m_frame->Show();
}

// Deletes at once; Destroy() on a top-level window would put the deletion off until the event loop
// is idle.
void FrameTest::TearDown() { delete m_frame; }

// The adjustment's upper value is the height of the whole text and its page size the height in
// view, so 400 against 300 counts as scrollable. If the wait gives up with upper still 0, the last
// comparison yields false.
bool FrameTest::PaneScrollBarShown() const {
  auto* window = GTK_SCROLLED_WINDOW(tesk::FrameProbe::DetailPane(*m_frame)->GetHandle());
  GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(window);
  // Laid out once the text view has told its scrolled window its height.
  RunUntil([&] { return gtk_adjustment_get_upper(vertical) > 0; });
  // An overlay scroll bar is always mapped; it shows only while there is
  // something to scroll.
  return gtk_widget_get_mapped(gtk_scrolled_window_get_vscrollbar(window)) &&
         gtk_adjustment_get_upper(vertical) > gtk_adjustment_get_page_size(vertical);
}

void FrameTest::Announce(const AnnounceFields& fields) {
  CUnitDataEvent event(ID_UNIT_ANNOUNCE, ToBlock(AnnounceBytes(fields)));
  m_frame->ProcessWindowEvent(event);
}

void FrameTest::Queue(const AnnounceFields& fields) {
  // wxQueueEvent takes ownership of the event, so it must come from new and is not deleted here.
  wxQueueEvent(m_frame, new CUnitDataEvent(ID_UNIT_ANNOUNCE, ToBlock(AnnounceBytes(fields))));
}

void FrameTest::Status(const StatusFields& fields) {
  CUnitDataEvent event(ID_UNIT_STATUS, ToBlock(StatusBytes(fields)));
  m_frame->ProcessWindowEvent(event);
}

void FrameTest::Select(long row) {
  List()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// State 0 under the selected mask clears that one bit and leaves the row's other states, such as
// focus, alone.
void FrameTest::Deselect(long row) { List()->SetItemState(row, 0, wxLIST_STATE_SELECTED); }

// Does not select the row, as a real double click would: callers Select first, unless a missing
// selection is the case under test.
void FrameTest::Activate(long row) {
  wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, List()->GetId());
  event.SetEventObject(List());
  event.SetIndex(row);
  List()->GetEventHandler()->ProcessEvent(event);
}

// A failed ASSERT leaves this helper alone; the calling test runs on, marked as failed.
void FrameTest::Command(int id) { ASSERT_TRUE(m_frame->ProcessCommand(id)) << "command " << id; }

AnnounceFields UnitNamed(const std::string& hostName, std::uint8_t last) {
  AnnounceFields fields;
  fields.hostName = hostName;
  fields.mac[5] = last;
  fields.address = Ip(10, 0, 0, last);
  fields.unitId[0] = last;
  fields.unitId[11] = static_cast<std::uint8_t>(0xF0 | last);
  return fields;
}

std::string FrameTest::Cell(long row, int column) const {
  return List()->GetItemText(row, column).utf8_string();
}

std::vector<std::string> FrameTest::Rows() const {
  std::vector<std::string> rows;
  for (long row = 0; row < List()->GetItemCount(); ++row) {
    rows.push_back(Cell(row, MyListControl::kHostNameColumn) + "|" +
                   Cell(row, MyListControl::kMacColumn));
  }
  return rows;
}

long FrameTest::SelectedRow() const {
  return List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// Text "a\n\n" gives "a" and "", while "a\nb" gives "a" and "b<no line end>", so a missing final
// newline fails a comparison.
std::vector<std::string> FrameTest::PaneLines() const {
  std::vector<std::string> lines;
  const std::string text = tesk::FrameProbe::DetailPane(*m_frame)->GetValue().utf8_string();
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start != text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

std::string FrameTest::StatusText() const {
  // The unit count reaches the status bar once the events queued before it
  // have run, as they do before the operator could look.
  wxTheApp->ProcessPendingEvents();
  return m_frame->GetStatusBar()->GetStatusText(0).utf8_string();
}

Bytes FrameTest::OnlyDatagramTo(std::uint32_t address, bool broadcast, std::size_t length) {
  const auto sent = m_sends.Take();
  // ASSERT cannot be used in a function that returns a value, hence the explicit early return
  // before sent[0] is read.
  EXPECT_EQ(sent.size(), 1u);
  if (sent.size() != 1) return {};
  EXPECT_EQ(sent[0].address, address);
  EXPECT_EQ(sent[0].port, kUnitPort);
  EXPECT_EQ(sent[0].broadcast, broadcast);
  EXPECT_EQ(sent[0].bytes.size(), length);
  return sent[0].bytes;
}

Bytes ShortCommand(std::uint8_t type, const UnitId& unit) {
  Bytes bytes(kShortCommandSize, 0);
  bytes[0] = type;
  std::copy(unit.begin(), unit.end(), bytes.begin() + header::kUnitIdOffset);
  return bytes;
}

void ExpectDatagram(const SentDatagram& sent, std::uint32_t address, bool broadcast,
                    const Bytes& bytes, const std::string& what) {
  EXPECT_EQ(sent.address, address) << what;
  EXPECT_EQ(sent.port, kUnitPort) << what;
  EXPECT_EQ(sent.broadcast, broadcast) << what;
  EXPECT_EQ(sent.bytes, bytes) << what;
}

}  // namespace tesk::test
