// SPDX-License-Identifier: MIT

// The unit list and the status bar as the accessibility bridge reads them,
// in process: the objects a screen reader is handed, asked what it asks.
// (tests/app/screen_reader_test.sh reads the same over the bus.)

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/gui/frame_fixture.h"

namespace tesk::test {
namespace {

class ListAccessibleTest : public FrameTest {
 protected:
  AtkObject* Table() const {
    return gtk_widget_get_accessible(List()->GetTargetWindow()->GetHandle());
  }

  // The cell at ROW, COLUMN, held as a reader holds it (one reference).
  AtkObject* Hold(int row, int column) {
    AtkObject* cell = atk_table_ref_at(ATK_TABLE(Table()), row, column);
    if (cell) m_held.push_back(cell);
    return cell;
  }

  void TearDown() override {
    FrameTest::TearDown();
    for (AtkObject* cell : m_held) g_object_unref(cell);
  }

  static std::string Name(AtkObject* object) {
    const char* name = atk_object_get_name(object);
    return name ? name : "(none)";
  }
  static std::string Description(AtkObject* object) {
    const char* description = atk_object_get_description(object);
    return description ? description : "";
  }
  static bool Has(AtkObject* object, AtkStateType state) {
    AtkStateSet* states = atk_object_ref_state_set(object);
    const bool has = atk_state_set_contains_state(states, state);
    g_object_unref(states);
    return has;
  }

  // Every row as the reader reads it: "name|name".
  std::vector<std::string> ReadRows() {
    std::vector<std::string> rows;
    AtkTable* table = ATK_TABLE(Table());
    for (int r = 0; r < atk_table_get_n_rows(table); ++r) {
      std::string row;
      for (int c = 0; c < atk_table_get_n_columns(table); ++c)
        row += (c ? "|" : "") + Name(Hold(r, c));
      rows.push_back(row);
    }
    return rows;
  }

  std::vector<AtkObject*> m_held;
};

TEST_F(ListAccessibleTest, TheListIsATableOfItsRowsInOrder) {
  Announce(UnitNamed("beta", 2));
  Announce(UnitNamed("alpha", 1));
  Announce(UnitNamed("gamma", 3));
  AtkObject* table = Table();
  EXPECT_EQ(atk_object_get_role(table), ATK_ROLE_TABLE);
  EXPECT_EQ(Name(table), "Units");
  EXPECT_EQ(ReadRows(), Rows());
  ASSERT_EQ(atk_table_get_n_columns(ATK_TABLE(table)), 2);
  EXPECT_STREQ(atk_table_get_column_description(ATK_TABLE(table), 0), "Hostname");
  EXPECT_STREQ(atk_table_get_column_description(ATK_TABLE(table), 1), "MAC");
  // Children row after row: what a reader walking the tree finds.
  ASSERT_EQ(atk_object_get_n_accessible_children(table), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("child " + std::to_string(i));
    AtkObject* child = atk_object_ref_accessible_child(table, i);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(atk_object_get_role(child), ATK_ROLE_TABLE_CELL);
    EXPECT_EQ(atk_object_get_index_in_parent(child), i);
    EXPECT_EQ(atk_object_get_parent(child), table);
    EXPECT_EQ(Name(child), Cell(i / 2, i % 2));
    g_object_unref(child);
  }
}

TEST_F(ListAccessibleTest, AHeldCellStaysWithItsRowAsRowsGoInAndOut) {
  Announce(UnitNamed("mike", 5));
  AtkObject* mike = Hold(0, 1);
  ASSERT_NE(mike, nullptr);
  Announce(UnitNamed("alpha", 1));  // goes in above
  Announce(UnitNamed("zulu", 9));   // goes in below
  int row = -1;
  int column = -1;
  ASSERT_TRUE(atk_table_cell_get_position(ATK_TABLE_CELL(mike), &row, &column));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(Name(mike), "00:1A:2B:3C:4D:05");
  EXPECT_EQ(atk_table_ref_at(ATK_TABLE(Table()), 1, 1), mike);
  g_object_unref(mike);  // the reference ref_at just gave
  EXPECT_EQ(ReadRows(), Rows());

  // Scan empties the list: what a reader still holds is gone, not wrong.
  Command(ID_SCAN);
  EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(Table())), 0);
  EXPECT_TRUE(Has(mike, ATK_STATE_DEFUNCT));
  EXPECT_EQ(Name(mike), "");
}

TEST_F(ListAccessibleTest, SelectionAndRedRowsAreWhatTheReaderIsTold) {
  Announce(UnitNamed("alpha", 1));
  Announce(UnitNamed("beta", 2));
  Announce(UnitNamed("gamma", 3));
  AtkTable* table = ATK_TABLE(Table());
  if (SelectedRow() >= 0) Deselect(SelectedRow());
  EXPECT_EQ(atk_table_get_selected_rows(table, nullptr), 0);

  Select(1);
  gint* selected = nullptr;
  ASSERT_EQ(atk_table_get_selected_rows(table, &selected), 1);
  EXPECT_EQ(selected[0], 1);
  g_free(selected);
  EXPECT_EQ(atk_selection_get_selection_count(ATK_SELECTION(Table())), 2);
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(Has(Hold(r, 0), ATK_STATE_SELECTED), r == 1);
    EXPECT_EQ(Has(Hold(r, 1), ATK_STATE_SELECTED), r == 1);
  }

  // Activation acts on the selected row.
  Activate(1);
  Select(2);
  Activate(2);
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    const std::string note = r == 0 ? "" : "Activated";
    EXPECT_EQ(Description(Hold(r, 0)), note);
    EXPECT_EQ(Description(Hold(r, 1)), note);
  }
}

TEST_F(ListAccessibleTest, AReadersSelectionIsTheOperatorsSelection) {
  Announce(UnitNamed("alpha", 1));
  Announce(UnitNamed("beta", 2));
  m_sends.Clear();
  ASSERT_TRUE(atk_table_add_row_selection(ATK_TABLE(Table()), 1));
  EXPECT_EQ(SelectedRow(), 1);
  // The frame's own selection handling ran: details shown, status asked.
  const auto pane = PaneLines();
  EXPECT_NE(std::find(pane.begin(), pane.end(), "Host Name:     \tbeta"), pane.end());
  EXPECT_EQ(m_sends.All().size(), 1u);
  EXPECT_FALSE(atk_table_add_row_selection(ATK_TABLE(Table()), 2)) << "no row 2";
}

TEST_F(ListAccessibleTest, StatusBarIsReadAsItsText) {
  AtkObject* bar = gtk_widget_get_accessible(m_frame->GetStatusBar()->GetHandle());
  EXPECT_EQ(atk_object_get_role(bar), ATK_ROLE_STATUSBAR);
  const struct {
    const char* name;
    std::function<void()> act;
    std::string heard;
  } cases[] = {
      {"at start", [] {}, kCopyrightNotice},
      // The field's trailing tab only places the text.
      {"a unit listed", [&] { Announce(UnitNamed("alpha", 1)); }, "Device Count 1"},
      {"another", [&] { Announce(UnitNamed("beta", 2)); }, "Device Count 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    EXPECT_TRUE(RunUntil([&] { return Name(bar) == c.heard; })) << Name(bar);
  }
}

}  // namespace
}  // namespace tesk::test
