// SPDX-License-Identifier: MIT

// The main window at a 16-point desktop font (the test's own GTK settings,
// tests/CMakeLists.txt): the detail pane's lines stay within reach, and the
// list's MAC column holds a whole MAC.

#include <gtk/gtk.h>

#include <string>

#include "tests/gui/frame_fixture.h"

namespace tesk::test {
namespace {

constexpr int kDesktopPoints = 16;
// What the generic list leaves between a cell's text and its column's edges.
constexpr int kCellTextMargin = 8;

class LargeFontTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Without the large font the checks below would pass for nothing.
    ASSERT_EQ(List()->GetFont().GetPointSize(), kDesktopPoints)
        << "the desktop font is not the test's";
  }

  // A unit's details and its status, as many lines as the pane ever holds.
  void FillPane() {
    Announce(UnitNamed("alpha", 1));
    Select(0);
    StatusFields status;
    for (auto& server : status.servers) server = {0, 1, 0x0C, 4, Ip(192, 168, 1, 5)};
    Status(status);
  }

  GtkScrolledWindow* PaneWindow() const {
    return GTK_SCROLLED_WINDOW(FrameProbe::DetailPane(*m_frame)->GetHandle());
  }
  GtkTextView* PaneText() const { return GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(PaneWindow()))); }

  // Whether the line holding OFFSET is wholly inside the part of the text
  // the pane shows.
  bool LineShown(int offset) const {
    GtkTextIter iter;
    gtk_text_buffer_get_iter_at_offset(gtk_text_view_get_buffer(PaneText()), &iter, offset);
    GdkRectangle line;
    GdkRectangle shown;
    gtk_text_view_get_iter_location(PaneText(), &iter, &line);
    gtk_text_view_get_visible_rect(PaneText(), &shown);
    return line.y >= shown.y && line.y + line.height <= shown.y + shown.height;
  }
};

TEST_F(LargeFontTest, DetailPaneScrollsWhereItsTextDoesNotFit) {
  FillPane();
  GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(PaneWindow());
  // Laid out, the text is taller than the pane: the case the pane must
  // cope with.
  ASSERT_TRUE(RunUntil([&] {
    return gtk_adjustment_get_upper(vertical) > gtk_adjustment_get_page_size(vertical);
  })) << "text height "
      << gtk_adjustment_get_upper(vertical) << ", shown " << gtk_adjustment_get_page_size(vertical);
  EXPECT_TRUE(PaneScrollBarShown()) << "no scroll bar to reach the hidden lines";

  MyDetailControl* pane = FrameProbe::DetailPane(*m_frame);
  const struct {
    const char* name;
    long offset;
  } ends[] = {{"the first line", 0}, {"the last line", pane->GetLastPosition()}};
  // Twice, so that each end is reached from the other.
  for (int round = 0; round < 2; ++round) {
    for (const auto& end : ends) {
      SCOPED_TRACE(std::string(end.name) + ", round " + std::to_string(round + 1));
      pane->ShowPosition(end.offset);
      EXPECT_TRUE(RunUntil([&] { return LineShown(static_cast<int>(end.offset)); }));
    }
  }
}

TEST_F(LargeFontTest, MacColumnHoldsAWholeMacOfEveryDigit) {
  const int column = List()->GetColumnWidth(MyListControl::kMacColumn);
  for (const char digit : std::string("0123456789ABCDEF")) {
    std::string mac;
    for (int pair = 0; pair < 6; ++pair) mac += std::string(pair ? ":" : "") + digit + digit;
    SCOPED_TRACE(mac);
    EXPECT_LE(List()->GetTextExtent(mac).GetWidth() + kCellTextMargin, column);
  }
}

}  // namespace
}  // namespace tesk::test
