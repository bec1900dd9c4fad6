// SPDX-License-Identifier: MIT

// The time zone dialog as the zone table reply opens it in the frame: which
// zone each row edits, which rows and pages are live, and what OK stores.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/gui/sizer_outline.h"
#include "tests/gui/zone_fixture.h"

namespace tesk::test {
namespace {

using TZDialogTest = ZoneTest;

const char kPageError[] = "Error: Page selection Not valid.\nAdd more pages before selecting.";
const char kTooLong[] = "Error: You can enter a Maximum of 10 Characters.";

struct Row {
  int page;
  int row;
};

bool RowShown(CTZDialog* d, Row r) {
  return TzDialogProbe::RowLabel(*d, r.page, r.row)->IsShown() &&
         TzDialogProbe::Calendar(*d, r.page, r.row)->IsShown() &&
         TzDialogProbe::ZoneChoice(*d, r.page, r.row)->IsShown();
}

bool RowHidden(CTZDialog* d, Row r) {
  return !TzDialogProbe::RowLabel(*d, r.page, r.row)->IsShown() &&
         !TzDialogProbe::Calendar(*d, r.page, r.row)->IsShown() &&
         !TzDialogProbe::Legend(*d, r.page, r.row)->IsShown() &&
         !TzDialogProbe::ZoneChoice(*d, r.page, r.row)->IsShown();
}

bool RowLive(CTZDialog* d, Row r) {
  return RowShown(d, r) && TzDialogProbe::RowLabel(*d, r.page, r.row)->IsEnabled() &&
         TzDialogProbe::Calendar(*d, r.page, r.row)->IsEnabled() &&
         TzDialogProbe::ZoneChoice(*d, r.page, r.row)->IsEnabled();
}

const char kFixedByUnit[] =
    "This unit's software keeps this fixed: its zone table has no page count or hold time, "
    "and only 16 zones";

// Shown as loaded, and out of the operator's reach, with the reason on every
// cell.
bool RowFixed(CTZDialog* d, Row r) {
  const std::initializer_list<wxWindow*> cells = {
      TzDialogProbe::RowLabel(*d, r.page, r.row), TzDialogProbe::Calendar(*d, r.page, r.row),
      TzDialogProbe::Legend(*d, r.page, r.row), TzDialogProbe::ZoneChoice(*d, r.page, r.row)};
  return RowShown(d, r) && std::all_of(cells.begin(), cells.end(), [](wxWindow* w) {
           return !w->IsEnabled() && w->GetToolTipText() == kFixedByUnit;
         });
}

// An outline line without its proportion, flags and border: what the item
// is and where it sits.
std::string ItemOnly(const std::string& line) {
  const std::size_t indent = line.find_first_not_of(' ');
  std::size_t at = indent;
  for (int field = 0; field < 3; ++field) at = line.find(' ', at) + 1;
  return line.substr(0, indent) + line.substr(at);
}

// As built, before any record is given: identity, every control with its
// id, text, range and state, and the arrangement of the pages' rows.
TEST_F(TZDialogTest, ControlsAsCreated) {
  CTZDialog d(m_frame, "Tesk: Change Time Zone settings");
  EXPECT_EQ(d.GetId(), 16000);
  EXPECT_EQ(d.GetName(), "dialog");
  EXPECT_EQ(d.GetTitle(), "Tesk: Change Time Zone settings");
  EXPECT_EQ(d.GetParent(), m_frame);
  EXPECT_EQ(d.GetWindowStyleFlag() & (wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER |
                                      wxMAXIMIZE_BOX | wxMINIMIZE_BOX),
            wxCAPTION | wxSYSTEM_MENU);
  EXPECT_TRUE(d.HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
  EXPECT_STREQ(d.GetClassInfo()->GetClassName(), L"CTZDialog");
  EXPECT_TRUE(d.IsKindOf(wxCLASSINFO(wxDialog)));
  EXPECT_FALSE(d.GetClassInfo()->IsDynamic());

  // Top to bottom; only the buttons' borders are fixed outside the pages.
  auto* top = wxDynamicCast(d.GetSizer(), wxBoxSizer);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetOrientation(), wxVERTICAL);
  const std::vector<std::string> outline = SizerOutline(top);
  const std::vector<std::string> items = {
      "vbox",
      "  text 5105 'Configure Time Zones\\n'",
      "  box 'Select Number of Time Zone Pages and page hold time' vertical",
      "    combo 16050",
      "    spin 16030",
      "  text 5105 'Each location legend can support up to 10 ASCII characters\\n"
      "\'A\' - \'Z\', \'a\' - \'z\', \'0\' - \'9\', \'_\', \'-\''",
      "  notebook 16025",
      "  hbox",
      "    button 5100 '&OK'",
      "    button 5101 '&Cancel'",
  };
  std::vector<std::string> got;
  for (const std::string& line : outline) got.push_back(ItemOnly(line));
  EXPECT_EQ(OutlineDifference(got, items), "");
  ASSERT_EQ(outline.size(), items.size());
  EXPECT_EQ(outline[8], "    0 ALL|CENTER_V 5 button 5100 '&OK'");
  EXPECT_EQ(outline[9], "    0 ALL|CENTER_V 5 button 5101 '&Cancel'");

  wxComboBox* pages = TzDialogProbe::PageCountChoice(d);
  EXPECT_EQ(pages->GetValue(), "1 Page of Time Zones");
  ASSERT_EQ(pages->GetCount(), 3u);
  EXPECT_EQ(pages->GetString(0), "1 Page of Time Zones");
  EXPECT_EQ(pages->GetString(1), "2 Pages of Time Zones");
  EXPECT_EQ(pages->GetString(2), "3 Pages of Time Zones");
  EXPECT_TRUE(pages->HasFlag(wxCB_READONLY));
  EXPECT_TRUE(pages->IsEnabled());
  wxSpinCtrl* hold = TzDialogProbe::HoldTimeSpin(d);
  EXPECT_EQ(hold->GetMin(), 1);
  EXPECT_EQ(hold->GetMax(), 20);
  EXPECT_EQ(hold->GetValue(), 10);
  EXPECT_TRUE(hold->HasFlag(wxSP_ARROW_KEYS));
  EXPECT_TRUE(hold->HasFlag(wxALIGN_RIGHT));

  wxNotebook* book = TzDialogProbe::Notebook(d);
  ASSERT_EQ(book->GetPageCount(), 3u);
  EXPECT_EQ(book->GetSelection(), 0);
  for (int p = 0; p < kZonePages; ++p) {
    SCOPED_TRACE(testing::Message() << "page " << p + 1);
    EXPECT_EQ(book->GetPageText(p), wxString::Format("Page %d", p + 1));
    EXPECT_EQ(book->GetPage(p), TzDialogProbe::Page(d, p));
    EXPECT_EQ(TzDialogProbe::Page(d, p)->GetWindowStyleFlag() & (wxTAB_TRAVERSAL | wxBORDER_MASK),
              wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* grid = wxDynamicCast(TzDialogProbe::Page(d, p)->GetSizer(), wxFlexGridSizer);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetRows(), 10);
    EXPECT_EQ(grid->GetCols(), 4);
    EXPECT_EQ(grid->GetVGap(), 5);
    EXPECT_EQ(grid->GetHGap(), 5);
    std::vector<std::string> cells;
    for (int r = 0; r < kZoneRows; ++r) {
      cells.push_back("0 ALL|CENTER 5 text " + std::to_string(16300 + r) + " '" +
                      std::to_string(r + 1) + "'");
      cells.push_back("0 ALL|CENTER 5 check " + std::to_string(16100 + r) + " 'Calendar'");
      cells.push_back("0 ALL|CENTER 5 field 16401");
      cells.push_back("0 ALL|CENTER 5 combo 16201");
    }
    EXPECT_EQ(OutlineDifference(SizerOutline(grid), cells), "");
    for (int r = 0; r < kZoneRows; ++r) {
      SCOPED_TRACE(testing::Message() << "row " << r + 1);
      EXPECT_FALSE(TzDialogProbe::RowLabel(d, p, r)->IsEnabled());
      EXPECT_FALSE(TzDialogProbe::Calendar(d, p, r)->IsEnabled());
      EXPECT_FALSE(TzDialogProbe::Calendar(d, p, r)->GetValue());
      EXPECT_FALSE(TzDialogProbe::Legend(d, p, r)->IsEnabled());
      EXPECT_EQ(TzDialogProbe::Legend(d, p, r)->GetValue(), "");
      wxComboBox* zone = TzDialogProbe::ZoneChoice(d, p, r);
      EXPECT_FALSE(zone->IsEnabled());
      EXPECT_TRUE(zone->HasFlag(wxCB_READONLY));
      ASSERT_EQ(zone->GetCount(), 100u);
      EXPECT_EQ(zone->GetString(0), "00 - UTC+0 (ZULU) UTC, GMT");
      EXPECT_EQ(zone->GetString(99), "99 - Blank Display");
    }
  }
}

TEST_F(TZDialogTest, TenZonesPerPageListEachPagesZonesFromTheHighestDown) {
  const AnnounceFields unit = ListDisplay(0x0254);
  const ZoneTableFields reply = NumberedZones(true, 9, 3);
  struct Case {
    Row row;
    int zone;
  };
  const Case shown[] = {{{0, 0}, 9},  {{0, 9}, 0},  {{1, 0}, 19},
                        {{1, 9}, 10}, {{2, 0}, 29}, {{2, 9}, 20}};
  wxTEST_DIALOG(DeliverTable(ZoneTableBytes(reply)), ExpectDialog<CTZDialog>([&](CTZDialog* d) {
                  return OperateDialog(d, [&] {
                    for (const Case& c : shown) {
                      SCOPED_TRACE(testing::Message()
                                   << "page " << c.row.page + 1 << ", row " << c.row.row + 1);
                      EXPECT_TRUE(RowLive(d, c.row));
                      EXPECT_EQ(TzDialogProbe::RowLabel(*d, c.row.page, c.row.row)->GetLabel(),
                                wxString::Format("%d", c.row.row + 1));
                      EXPECT_EQ(
                          TzDialogProbe::ZoneChoice(*d, c.row.page, c.row.row)->GetSelection(),
                          reply.zones[c.zone].location);
                      EXPECT_EQ(TzDialogProbe::Legend(*d, c.row.page, c.row.row)->GetValue(),
                                wxString::Format("L%d", c.zone));
                    }
                    Choose(TzDialogProbe::ZoneChoice(*d, 0, 0), 50);
                    Choose(TzDialogProbe::ZoneChoice(*d, 0, 9), 51);
                    Choose(TzDialogProbe::ZoneChoice(*d, 2, 0), 52);
                    TypeInto(TzDialogProbe::Legend(*d, 0, 0), "Nine");
                  });
                }));
  ZoneTableFields wire = reply;
  wire.zones[9].location = 50;
  wire.zones[9].legendLength = 4;
  wire.zones[9].legend = Legend("Nine");
  wire.zones[0].location = 51;
  wire.zones[29].location = 52;
  const auto sent = m_sends.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(FirstDifference(sent[0].bytes, ExpectedSet(wire, unit.unitId)), "");
}

// Every row that shows a zone gets location 77, so the set tells exactly
// which zones the rows reached.
void EditEveryShownRow(CTZDialog* d) {
  for (int p = 0; p < kZonePages; ++p) {
    for (int r = 0; r < kZoneRows; ++r) {
      if (TzDialogProbe::ZoneChoice(*d, p, r)->IsShown())
        Choose(TzDialogProbe::ZoneChoice(*d, p, r), 77);
    }
  }
}

TEST_F(TZDialogTest, RowsBeyondTheZonesPerPageAreHiddenAndLaterZonesKept) {
  struct Case {
    const char* name;
    std::uint8_t code;
    std::vector<int> shownRows[kZonePages];  // rows shown on each page
    std::vector<int> editedZones;
  };
  const Case cases[] = {
      {"five per page",
       4,
       {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      // More zones per page than rows: rows that would reach zone 30 or
      // beyond show nothing, the rest keep their mapping.
      {"sixteen per page",
       15,
       {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 3, 4, 5, 6, 7, 8, 9}, {}},
       {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 22, 23, 24, 25, 26, 27, 28, 29}},
      {"eleven per page",
       10,
       {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {3, 4, 5, 6, 7, 8, 9}},
       {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13, 14, 15,
        16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 28, 29}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AnnounceFields unit = ListDisplay(0x0254);
    const ZoneTableFields reply = NumberedZones(true, c.code, 3);
    wxTEST_DIALOG(DeliverTable(ZoneTableBytes(reply)), ExpectDialog<CTZDialog>([&](CTZDialog* d) {
                    return OperateDialog(d, [&] {
                      for (int p = 0; p < kZonePages; ++p) {
                        const auto& rows = c.shownRows[p];
                        for (int r = 0; r < kZoneRows; ++r) {
                          const bool shown = std::find(rows.begin(), rows.end(), r) != rows.end();
                          EXPECT_TRUE(shown ? RowLive(d, {p, r}) : RowHidden(d, {p, r}))
                              << "page " << p + 1 << ", row " << r + 1;
                        }
                      }
                      EditEveryShownRow(d);
                    });
                  }));
    ZoneTableFields wire = reply;
    for (int z : c.editedZones) wire.zones[z].location = 77;
    const auto sent = m_sends.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FirstDifference(sent[0].bytes, ExpectedSet(wire, unit.unitId)), "");
  }
}

TEST_F(TZDialogTest, PageCountEnablesTheHoldTimeAndTheRowsOfItsPages) {
  const AnnounceFields unit = ListDisplay(0x0254);
  const ZoneTableFields reply = NumberedZones(true, 9, 1);
  wxTEST_DIALOG(DeliverTable(ZoneTableBytes(reply)), ExpectDialog<CTZDialog>([&](CTZDialog* d) {
                  return OperateDialog(d, [&] {
                    EXPECT_EQ(TzDialogProbe::PageCountChoice(*d)->GetSelection(), 0);
                    EXPECT_EQ(TzDialogProbe::HoldTimeSpin(*d)->GetValue(), 12);
                    EXPECT_FALSE(TzDialogProbe::HoldTimeSpin(*d)->IsEnabled());
                    EXPECT_TRUE(RowLive(d, {0, 0}));
                    EXPECT_FALSE(TzDialogProbe::ZoneChoice(*d, 1, 0)->IsEnabled());

                    Choose(TzDialogProbe::PageCountChoice(*d), 1);
                    EXPECT_TRUE(TzDialogProbe::HoldTimeSpin(*d)->IsEnabled());
                    EXPECT_TRUE(RowLive(d, {1, 0}));
                    EXPECT_TRUE(RowLive(d, {1, 9}));
                    EXPECT_FALSE(TzDialogProbe::ZoneChoice(*d, 2, 0)->IsEnabled());
                    TzDialogProbe::HoldTimeSpin(*d)->SetValue(20);

                    Choose(TzDialogProbe::PageCountChoice(*d), 0);
                    EXPECT_FALSE(TzDialogProbe::HoldTimeSpin(*d)->IsEnabled());
                    Choose(TzDialogProbe::PageCountChoice(*d), 2);
                    EXPECT_TRUE(TzDialogProbe::HoldTimeSpin(*d)->IsEnabled());
                    EXPECT_TRUE(RowLive(d, {2, 0}));
                  });
                }));
  ZoneTableFields wire = reply;
  wire.pageCountByte = 3;
  wire.holdTimeByte = 20;
  const auto sent = m_sends.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(FirstDifference(sent[0].bytes, ExpectedSet(wire, unit.unitId)), "");
}

TEST_F(TZDialogTest, PagesBeyondTheCountCannotBeSelected) {
  ListDisplay(0x0254);
  std::vector<int> selections;
  wxTEST_DIALOG(DeliverTable(ZoneTableBytes(NumberedZones(true, 9, 1))),
                ExpectDialog<CTZDialog>([&](CTZDialog* d) {
                  return OperateDialog(d, [&] {
                    wxNotebook* pages = TzDialogProbe::Notebook(*d);
                    pages->SetSelection(1);  // refused, box 1
                    selections.push_back(pages->GetSelection());
                    pages->SetSelection(2);  // refused, box 2
                    selections.push_back(pages->GetSelection());
                    Choose(TzDialogProbe::PageCountChoice(*d), 1);
                    pages->SetSelection(1);  // allowed
                    selections.push_back(pages->GetSelection());
                    pages->SetSelection(2);  // refused, box 3
                    selections.push_back(pages->GetSelection());
                  });
                }),
                ExpectErrorBox(kPageError), ExpectErrorBox(kPageError), ExpectErrorBox(kPageError));
  EXPECT_EQ(selections, (std::vector<int>{0, 0, 1, 0}));
}

TEST_F(TZDialogTest, FewerPagesLeaveTheLaterPageOnDisplayButItsEditsUnstored) {
  const AnnounceFields unit = ListDisplay(0x0254);
  const ZoneTableFields reply = NumberedZones(true, 9, 3);
  int selection = -1;
  wxTEST_DIALOG(DeliverTable(ZoneTableBytes(reply)), ExpectDialog<CTZDialog>([&](CTZDialog* d) {
                  return OperateDialog(d, [&] {
                    TzDialogProbe::Notebook(*d)->SetSelection(2);
                    Choose(TzDialogProbe::PageCountChoice(*d), 0);
                    selection = TzDialogProbe::Notebook(*d)->GetSelection();
                    EXPECT_TRUE(RowLive(d, {2, 0}));  // still editable
                    Choose(TzDialogProbe::ZoneChoice(*d, 2, 0), 5);
                    TypeInto(TzDialogProbe::Legend(*d, 2, 0), "Lost");
                    Choose(TzDialogProbe::ZoneChoice(*d, 0, 0), 6);
                  });
                }));
  EXPECT_EQ(selection, 2);
  ZoneTableFields wire = reply;
  wire.pageCountByte = 1;
  wire.zones[9].location = 6;
  const auto sent = m_sends.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(FirstDifference(sent[0].bytes, ExpectedSet(wire, unit.unitId)), "");
}

TEST_F(TZDialogTest, CalendarHidesTheLegendAndKeepsTheOtherFlagBits) {
  const AnnounceFields unit = ListDisplay(0x0254);
  ZoneTableFields reply = NumberedZones(true, 9, 1);
  reply.zones[9].flags = 0x02;  // row 1
  reply.zones[8].flags = 0x03;  // row 2
  reply.zones[8].legendLength = 4;
  reply.zones[8].legend = Legend("Date");
  wxTEST_DIALOG(DeliverTable(ZoneTableBytes(reply)), ExpectDialog<CTZDialog>([&](CTZDialog* d) {
                  return OperateDialog(d, [&] {
                    wxTextCtrl* legend = TzDialogProbe::Legend(*d, 0, 0);
                    EXPECT_FALSE(TzDialogProbe::Calendar(*d, 0, 0)->GetValue());
                    EXPECT_TRUE(legend->IsShown() && legend->IsEnabled());
                    Click(TzDialogProbe::Calendar(*d, 0, 0));
                    EXPECT_FALSE(legend->IsShown() || legend->IsEnabled());
                    Click(TzDialogProbe::Calendar(*d, 0, 0));
                    EXPECT_TRUE(legend->IsShown() && legend->IsEnabled());
                    EXPECT_EQ(legend->GetValue(), "L9");
                    Click(TzDialogProbe::Calendar(*d, 0, 0));

                    // A zone loaded with its calendar on starts with the legend hidden.
                    EXPECT_TRUE(TzDialogProbe::Calendar(*d, 0, 1)->GetValue());
                    EXPECT_FALSE(TzDialogProbe::Legend(*d, 0, 1)->IsShown());
                    Click(TzDialogProbe::Calendar(*d, 0, 1));
                    EXPECT_TRUE(TzDialogProbe::Legend(*d, 0, 1)->IsShown());
                  });
                }));
  ZoneTableFields wire = reply;
  wire.zones[9].flags = 0x03;
  wire.zones[8].flags = 0x02;
  const auto sent = m_sends.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(FirstDifference(sent[0].bytes, ExpectedSet(wire, unit.unitId)), "");
}

TEST_F(TZDialogTest, AnEleventhLegendCharacterIsRefusedWithItsBox) {
  const AnnounceFields unit = ListDisplay(0x0254);
  const ZoneTableFields reply = NumberedZones(true, 9, 1);
  wxString kept;
  wxTEST_DIALOG(DeliverTable(ZoneTableBytes(reply)), ExpectDialog<CTZDialog>([&](CTZDialog* d) {
                  return OperateDialog(d, [&] {
                    wxTextCtrl* legend = TzDialogProbe::Legend(*d, 0, 0);
                    TypeInto(legend, "ABCDEFGHIJ");
                    legend->SetInsertionPointEnd();
                    legend->WriteText("K");
                    kept = legend->GetValue();
                  });
                }),
                ExpectErrorBox(kTooLong));
  EXPECT_EQ(kept, "ABCDEFGHIJ");
  ZoneTableFields wire = reply;
  wire.zones[9].legendLength = 10;
  wire.zones[9].legend = Legend("ABCDEFGHIJ");
  const auto sent = m_sends.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(FirstDifference(sent[0].bytes, ExpectedSet(wire, unit.unitId)), "");
}

// A short-form unit's set carries no page count, no hold time and no zones
// 16 to 29: those controls show what the record holds and cannot be
// changed, each saying why, and the zones the set does carry stay editable
// on every page that shows one. A long-form unit's are all open.
TEST_F(TZDialogTest, ShortFormShowsWhatItsSetCannotCarryFixedWithTheReason) {
  struct Case {
    const char* name;
    std::uint16_t version;
    bool shortAnnounce;
  };
  const Case cases[] = {
      {"2.53", 0x0253, false}, {"76-byte announce", 0x0254, true}, {"2.54", 0x0254, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool longForm = c.version >= 0x0254 && !c.shortAnnounce;
    const AnnounceFields unit = ListDisplay(c.version, c.shortAnnounce);
    CClockNode* record = SelectedRecord();
    ASSERT_NE(record, nullptr);
    // What the record holds beyond a short table: a long one replaces it.
    record->Zones().holdTime = 7;
    record->Zones().location[17] = 33;
    record->Zones().legendLength[17] = 4;
    record->Zones().legend[17] = Legend("Kept");
    const ZoneTable before = record->Zones();

    const ZoneTableFields reply = NumberedZones(longForm, 9, 3);
    wxTEST_DIALOG(DeliverTable(ZoneTableBytes(reply)), ExpectDialog<CTZDialog>([&](CTZDialog* d) {
                    return OperateDialog(d, [&] {
                      wxComboBox* pages = TzDialogProbe::PageCountChoice(*d);
                      wxSpinCtrl* hold = TzDialogProbe::HoldTimeSpin(*d);
                      if (longForm) {
                        EXPECT_TRUE(pages->IsEnabled());
                        EXPECT_EQ(pages->GetSelection(), 2);
                        EXPECT_TRUE(hold->IsEnabled());
                        EXPECT_EQ(hold->GetValue(), 12);
                        EXPECT_EQ(pages->GetToolTipText(), "");
                        EXPECT_EQ(hold->GetToolTipText(), "");
                        for (int r = 0; r < kZoneRows; ++r) {
                          EXPECT_TRUE(RowLive(d, {1, r})) << "page 2, row " << r + 1;
                          EXPECT_EQ(TzDialogProbe::ZoneChoice(*d, 1, r)->GetToolTipText(), "")
                              << "page 2, row " << r + 1;
                        }
                      } else {
                        // Ten per page: pages 1 and 2 hold zones 0 to 15.
                        EXPECT_FALSE(pages->IsEnabled());
                        EXPECT_EQ(pages->GetSelection(), 1);
                        EXPECT_EQ(pages->GetToolTipText(), kFixedByUnit);
                        EXPECT_FALSE(hold->IsEnabled());
                        EXPECT_EQ(hold->GetValue(), 7);
                        EXPECT_EQ(hold->GetToolTipText(), kFixedByUnit);
                        for (int r = 0; r < 4; ++r) {  // zones 19 down to 16
                          EXPECT_TRUE(RowFixed(d, {1, r})) << "page 2, row " << r + 1;
                        }
                        EXPECT_EQ(TzDialogProbe::ZoneChoice(*d, 1, 2)->GetSelection(),
                                  33);  // zone 17, as held
                        EXPECT_EQ(TzDialogProbe::Legend(*d, 1, 2)->GetValue(), "Kept");
                        for (int r = 4; r < kZoneRows; ++r) {  // zones 15 down to 10
                          EXPECT_TRUE(RowLive(d, {1, r})) << "page 2, row " << r + 1;
                          EXPECT_EQ(TzDialogProbe::ZoneChoice(*d, 1, r)->GetToolTipText(), "")
                              << "page 2, row " << r + 1;
                        }
                      }
                      for (int r = 0; r < kZoneRows; ++r) {
                        EXPECT_TRUE(RowLive(d, {0, r})) << "page 1, row " << r + 1;
                      }
                      Choose(TzDialogProbe::ZoneChoice(*d, 1, 4), 51);  // zone 15
                      Click(TzDialogProbe::Calendar(*d, 1, 5));         // zone 14
                      // The fixed controls, set all the same: nothing of them is taken.
                      Choose(pages, 1);
                      hold->SetValue(20);
                      Choose(TzDialogProbe::ZoneChoice(*d, 1, 0), 50);    // zone 19
                      TypeInto(TzDialogProbe::Legend(*d, 1, 2), "Lost");  // zone 17
                    });
                  }));

    ZoneTableFields wire = reply;
    wire.zones[15].location = 51;
    wire.zones[14].flags = 0x01;
    if (longForm) {
      wire.pageCountByte = 2;
      wire.holdTimeByte = 20;
      wire.zones[19].location = 50;
      wire.zones[17].legendLength = 4;
      wire.zones[17].legend = Legend("Lost");
    } else {
      EXPECT_EQ(record->Zones().pageCount, before.pageCount);
      EXPECT_EQ(record->Zones().holdTime, 7);
      EXPECT_EQ(record->Zones().location[19], before.location[19]);
      EXPECT_EQ(record->Zones().location[17], 33);
      EXPECT_EQ(record->Zones().legend[17], before.legend[17]);
    }
    const auto sent = m_sends.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FirstDifference(sent[0].bytes, ExpectedSet(wire, unit.unitId)), "");
  }
}

// A newer unit's zone that the catalogue does not know shows no entry; it
// goes back with its own code unless the operator chooses another zone.
TEST_F(TZDialogTest, LocationBeyondTheCatalogueShowsEmptyAndKeepsItsCodeUnlessChanged) {
  struct Case {
    const char* name;
    std::uint16_t version;
    Row chosen;  // the row whose zone choice is set to entry 42; page -1 for none
    int zone;    // the zone that row edits
  };
  const Case cases[] = {
      {"long form, unchanged", 0x0254, {-1, 0}, -1},
      {"short form, unchanged", 0x0253, {-1, 0}, -1},
      {"long form, 150 replaced", 0x0254, {0, 1}, 8},
      {"short form, 100 replaced", 0x0253, {0, 0}, 9},
      {"long form, 255 replaced", 0x0254, {0, 3}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool longForm = c.version >= 0x0254;
    const AnnounceFields unit = ListDisplay(c.version);
    ZoneTableFields reply = NumberedZones(longForm, 9, 1);
    reply.zones[9].location = 100;                 // page 1, row 1
    reply.zones[8].location = 150;                 // page 1, row 2
    reply.zones[7].location = 254;                 // page 1, row 3
    reply.zones[6].location = 255;                 // page 1, row 4
    reply.zones[5].location = 99;                  // the last entry still shows
    if (longForm) reply.zones[19].location = 120;  // page 2: not read
    wxTEST_DIALOG(
        DeliverTable(ZoneTableBytes(reply)), ExpectDialog<CTZDialog>([&](CTZDialog* d) {
          return OperateDialog(d, [&] {
            std::vector<Row> empty = {{0, 0}, {0, 1}, {0, 2}, {0, 3}};
            if (longForm) empty.push_back({1, 0});
            for (const Row r : empty) {
              EXPECT_EQ(TzDialogProbe::ZoneChoice(*d, r.page, r.row)->GetSelection(), wxNOT_FOUND)
                  << "page " << r.page + 1 << ", row " << r.row + 1;
              EXPECT_EQ(TzDialogProbe::ZoneChoice(*d, r.page, r.row)->GetValue(), "");
            }
            EXPECT_EQ(TzDialogProbe::ZoneChoice(*d, 0, 4)->GetValue(), "99 - Blank Display");
            if (c.chosen.page >= 0)
              Choose(TzDialogProbe::ZoneChoice(*d, c.chosen.page, c.chosen.row), 42);
          });
        }));
    ZoneTableFields wire = reply;
    if (c.zone >= 0) wire.zones[c.zone].location = 42;
    const auto sent = m_sends.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FirstDifference(sent[0].bytes, ExpectedSet(wire, unit.unitId)), "");
  }
}

}  // namespace
}  // namespace tesk::test
