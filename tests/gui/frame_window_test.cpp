// SPDX-License-Identifier: MIT

// The main frame as built: window, menus, status bar, panes, and the
// frame's own commands (About, Scan, Exit, close box).
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include <cmath>

#include "protocol/screening.h"
#include "protocol/unit_event.h"
#include "tests/gui/frame_fixture.h"

namespace tesk::test {
namespace {

using WindowTest = FrameTest;

// Checks the main frame as the fixture builds it, then runs its commands and checks what each
// leaves behind. The construction tests read titles, ids, styles and geometry from the live
// widgets. The command tests feed units in with Announce, act through Command or Close, and then
// compare list, pane, status text, registry or sent datagrams. Where datagrams matter, m_sends is
// cleared after the announcements, so that only traffic from the step under test remains. A test
// that ends the frame leaves m_frame null.
TEST_F(WindowTest, OpensTitledPlacedAndSizedAndCannotBeResizedOrMaximised) {
  EXPECT_EQ(m_frame->GetTitle(), "Tesk");
  EXPECT_EQ(m_frame->GetName(), "frame");
  EXPECT_EQ(m_frame->GetParent(), nullptr);
  EXPECT_EQ(m_frame->GetPosition(), wxPoint(50, 50));
  EXPECT_EQ(m_frame->GetSize(), wxSize(800, 600));
  // Compared as a whole, so an extra flag fails as well as a missing one. The value is
  // wxDEFAULT_FRAME_STYLE without wxRESIZE_BORDER and wxMAXIMIZE_BOX, the two flags checked by
  // name below.
  EXPECT_EQ(m_frame->GetWindowStyleFlag(),
            wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN);
  EXPECT_FALSE(m_frame->HasFlag(wxRESIZE_BORDER));
  EXPECT_FALSE(m_frame->HasFlag(wxMAXIMIZE_BOX));
}

// One expected menu item. For a separator only the id counts, as the test never compares its
// label.
struct MenuEntry {
  int id;  // wxID_SEPARATOR for a separator
  const char* label;
};

struct MenuCase {
  const char* title;
  std::vector<MenuEntry> items;
};

// Separators count as items: the Tools menu has seven entries, three of them separators, and
// starts with one.
TEST_F(WindowTest, MenusHoldTheirItemsInOrderWithoutAccelerators) {
  const MenuCase menus[] = {
      {"&Scan", {{ID_SCAN, "&Scan Network"}, {wxID_SEPARATOR, ""}, {ID_EXIT, "E&xit"}}},
      {"&Tools",
       {{wxID_SEPARATOR, ""},
        {ID_UPDATE_NETWORK, "Update &Network"},
        {ID_UPDATE_NTP, "&Update NTP Servers"},
        {wxID_SEPARATOR, ""},
        {ID_UPDATE_ZONES, "&Update Time Zones"},
        {wxID_SEPARATOR, ""},
        {ID_REBOOT, "&Reboot"}}},
      {"&Update", {{ID_FW_UPDATE, "&Fw Update"}}},
      {"&Help", {{ID_ABOUT, "&About..."}}},
  };
  wxMenuBar* bar = m_frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  // Must stop the test on a mismatch, because the loop uses the expected index to fetch menus from
  // the bar.
  ASSERT_EQ(bar->GetMenuCount(), std::size(menus));
  for (std::size_t m = 0; m < std::size(menus); ++m) {
    const MenuCase& expected = menus[m];
    EXPECT_EQ(bar->GetMenuLabel(m).utf8_string(), expected.title) << "menu " << m;
    const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
    // The loop below walks the real items but indexes the expected ones, so unequal counts would
    // read past the end of expected.items.
    ASSERT_EQ(items.GetCount(), expected.items.size()) << expected.title;
    std::size_t i = 0;
    for (const wxMenuItem* item : items) {
      const MenuEntry& entry = expected.items[i++];
      // The index has already moved on, so failures are numbered from one: the first entry of the
      // first menu reads "&Scan item 1".
      const std::string where = std::string(expected.title) + " item " + std::to_string(i);
      if (entry.id == wxID_SEPARATOR) {
        EXPECT_TRUE(item->IsSeparator()) << where;
        continue;
      }
      EXPECT_EQ(item->GetId(), entry.id) << where;
      EXPECT_EQ(item->GetItemLabel().utf8_string(), entry.label) << where;
      EXPECT_EQ(item->GetKind(), wxITEM_NORMAL) << where;
      EXPECT_TRUE(item->GetHelp().empty()) << where;
      EXPECT_EQ(item->GetAccel(), nullptr) << where;
      delete item->GetAccel();  // GetAccel returns a new object, or null
    }
  }
}

TEST_F(WindowTest, StatusBarHasOneNamedFieldShowingTheCopyright) {
  wxStatusBar* bar = m_frame->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetFieldsCount(), 1);
  EXPECT_EQ(bar->GetId(), 0);
  EXPECT_EQ(bar->GetName(), "status_line");
  // Masked, so all default style bits must be set while further bits are allowed.
  EXPECT_EQ(bar->GetWindowStyleFlag() & wxSTB_DEFAULT_STYLE, wxSTB_DEFAULT_STYLE);
  EXPECT_EQ(StatusText(), kCopyrightNotice);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. It checks the wording of the constant itself, which the comparison above cannot do.
  EXPECT_EQ(StatusText().rfind("Copyright", 0), 0u);
}

TEST_F(WindowTest, SplitterSharesTheClientAreaBetweenListAndDetailPane) {
  // Each control sits in a panel and each panel in the splitter, hence two parents up from the
  // list.
  auto* splitter = dynamic_cast<MySplitterWindow*>(List()->GetParent()->GetParent());
  ASSERT_NE(splitter, nullptr);
  EXPECT_EQ(splitter->GetParent(), m_frame);
  EXPECT_EQ(splitter->GetName(), "splitter");
  // The 3D sash and nothing else: the toolkit adds only tab traversal and
  // the explicit absence of a border.
  EXPECT_EQ(splitter->GetWindowStyleFlag() & ~(wxTAB_TRAVERSAL | wxBORDER_NONE), wxSP_3DSASH);
  EXPECT_EQ(splitter->GetBorder(), wxBORDER_NONE);
  EXPECT_TRUE(splitter->IsSplit());
  EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
  EXPECT_DOUBLE_EQ(splitter->GetSashGravity(), 0.5);

  // The splitter is the frame's only window besides its bars, and fills the
  // client area.
  for (wxWindow* child : m_frame->GetChildren()) {
    // The bars also appear among the frame's children, so they are passed over before the check
    // for strangers.
    if (child == m_frame->GetStatusBar() || child == m_frame->GetMenuBar()) continue;
    EXPECT_EQ(child, splitter) << "other child " << child->GetName().utf8_string();
  }
  // The geometry below means something only after a layout, so a size event is sent and the loop
  // runs until the sash has a position.
  m_frame->SendSizeEvent();
  ASSERT_TRUE(RunUntil([&] { return splitter->GetSashPosition() > 0; }));
  EXPECT_EQ(splitter->GetSize(), m_frame->GetClientSize());
  // The sash starts in the middle.
  const int half = splitter->GetClientSize().x / 2;
  // Allows one sash width either way: with a client width of 800 and a sash of 5, positions 395 to
  // 405 pass.
  EXPECT_LE(std::abs(splitter->GetSashPosition() - half), splitter->GetSashSize()) << half;

  wxWindow* left = splitter->GetWindow1();
  wxWindow* right = splitter->GetWindow2();
  EXPECT_EQ(left, List()->GetParent());
  EXPECT_EQ(right, tesk::FrameProbe::DetailPane(*m_frame)->GetParent());
  // Both sides must be built alike, so one set of checks runs over the two; the name tells which
  // side failed.
  struct PaneCase {
    const char* name;
    wxWindow* pane;
    wxWindow* control;
  } panes[] = {{"left", left, List()}, {"right", right, tesk::FrameProbe::DetailPane(*m_frame)}};
  for (const auto& p : panes) {
    EXPECT_EQ(p.pane->GetName(), "panel") << p.name;
    EXPECT_EQ(p.pane->GetWindowStyleFlag(), wxTAB_TRAVERSAL | wxNO_BORDER) << p.name;
    ASSERT_NE(p.pane->GetSizer(), nullptr) << p.name;
    auto* box = dynamic_cast<wxBoxSizer*>(p.pane->GetSizer());
    ASSERT_NE(box, nullptr) << p.name;
    EXPECT_EQ(box->GetOrientation(), wxVERTICAL) << p.name;
    ASSERT_EQ(box->GetItemCount(), 1u) << p.name;
    // The explicit type selects the overload that takes an index. A plain 0 would convert equally
    // well to a window or sizer pointer and be ambiguous.
    wxSizerItem* item = box->GetItem(std::size_t{0});
    EXPECT_EQ(item->GetWindow(), p.control) << p.name;
    EXPECT_EQ(item->GetProportion(), 1) << p.name;
    EXPECT_EQ(item->GetFlag() & (wxEXPAND | wxALL), wxEXPAND | wxALL) << p.name;
    EXPECT_EQ(item->GetBorder(), 5) << p.name;
    // The control fills its pane less five pixels on every side.
    EXPECT_EQ(p.control->GetPosition(), wxPoint(5, 5)) << p.name;
    // The border of 5 applies at both ends of each dimension, so 10 is lost in each: a 390 by 500
    // pane leaves 380 by 490.
    EXPECT_EQ(p.control->GetSize(), p.pane->GetClientSize() - wxSize(10, 10)) << p.name;
  }
}

TEST_F(WindowTest, UnitListIsAnEmptySingleSelectionReportWithTwoColumns) {
  EXPECT_EQ(List()->GetId(), ID_UNIT_LIST);
  EXPECT_EQ(List()->GetName(), "listCtrl");
  const long style = wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_SORT_ASCENDING | wxBORDER_SUNKEN;
  // Only these bits are required; others the toolkit adds do not fail the test.
  EXPECT_EQ(List()->GetWindowStyleFlag() & style, style);
  EXPECT_EQ(List()->GetItemCount(), 0);
  ASSERT_EQ(List()->GetColumnCount(), 2);
  struct ColumnCase {
    const char* title;
    int width;
  } columns[] = {{"Hostname", 200}, {"MAC", 150}};
  for (int c = 0; c < 2; ++c) {
    wxListItem column;
    // The mask tells GetColumn which attributes to fill in, so text and alignment must be
    // requested before they can be compared.
    column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
    ASSERT_TRUE(List()->GetColumn(c, column));
    EXPECT_EQ(column.GetText(), columns[c].title) << "column " << c;
    EXPECT_EQ(List()->GetColumnWidth(c), columns[c].width) << "column " << c;
    EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_LEFT) << "column " << c;
  }
}

TEST_F(WindowTest, DetailPaneIsEmptyReadOnlyWithoutScrollBarOnButtonFace) {
  MyDetailControl* pane = tesk::FrameProbe::DetailPane(*m_frame);
  EXPECT_EQ(pane->GetId(), ID_UNIT_DETAIL);
  EXPECT_EQ(pane->GetName(), "text");
  EXPECT_TRUE(pane->IsMultiLine());
  EXPECT_FALSE(pane->IsEditable());
  EXPECT_TRUE(pane->HasFlag(wxTE_NO_VSCROLL));
  EXPECT_TRUE(pane->GetValue().empty());
  EXPECT_FALSE(PaneScrollBarShown());
  // Nor with the most the pane holds, at the desktop's usual font: a scroll
  // bar shows only where the text does not fit.
  Announce(UnitNamed("alpha", 1));
  Select(0);
  StatusFields status;
  for (auto& server : status.servers) server = {0, 1, 0x0C, 4, Ip(192, 168, 1, 5)};
  Status(status);
  // Proves that the pane really was filled; with little text the scroll bar check after it would
  // pass without showing anything.
  ASSERT_GT(PaneLines().size(), 20u);
  EXPECT_FALSE(PaneScrollBarShown());
  EXPECT_EQ(pane->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

TEST_F(WindowTest, AboutShowsTheCopyrightAndChangesNothing) {
  Announce(UnitNamed("alpha", 1));
  m_sends.Clear();
  // Taken before the command, so the comparison afterwards is against the state the About box
  // found.
  const auto pane = PaneLines();
  wxTEST_DIALOG(Command(ID_ABOUT),
                ExpectMessageBox("About Tesk", kCopyrightNotice, wxOK | wxICON_INFORMATION));
  EXPECT_TRUE(m_sends.All().empty());
  EXPECT_EQ(Rows(), std::vector<std::string>{"alpha|00:1A:2B:3C:4D:01"});
  EXPECT_EQ(PaneLines(), pane);
  EXPECT_EQ(StatusText(), "Device Count 1\t");
}

TEST_F(WindowTest, ScanEmptiesListAndRegistryButKeepsPaneAndStatusBar) {
  Announce(UnitNamed("beta", 2));
  Announce(UnitNamed("alpha", 1));
  Announce(UnitNamed("gamma", 3));
  const auto pane = PaneLines();
  // With an empty pane, the later check that a scan keeps its text would prove nothing.
  ASSERT_FALSE(pane.empty());
  m_sends.Clear();

  Command(ID_SCAN);
  EXPECT_EQ(List()->GetItemCount(), 0);
  EXPECT_EQ(tesk::FrameProbe::FleetOf(*m_frame).Units().GetCount(), 0u);
  EXPECT_EQ(PaneLines(), pane);
  // The status bar still shows the count from before the scan, although list and registry are
  // already empty.
  EXPECT_EQ(StatusText(), "Device Count 3\t");
  // Take also empties the record, which is why the second Take below can expect the status request
  // alone.
  const auto sent = m_sends.Take();
  ASSERT_EQ(sent.size(), 1u);
  Bytes discover(76, 0);
  discover[0] = 0x03;
  ExpectDatagram(sent[0], Ip(255, 255, 255, 255), true, discover, "discovery");

  // The first answer to the new scan is selected and queried by itself.
  const AnnounceFields again = UnitNamed("delta", 4);
  Announce(again);
  EXPECT_EQ(SelectedRow(), 0);
  // One rather than four: counting starts afresh from the emptied registry.
  EXPECT_EQ(StatusText(), "Device Count 1\t");
  const auto query = m_sends.Take();
  ASSERT_EQ(query.size(), 1u);
  ExpectDatagram(query[0], again.address, true, ShortCommand(49, again.unitId), "status request");
}

// Deletes the frame when the toolkit has destroyed it, so the fixture does
// not delete it a second time.
void WaitForDestruction(CMainFrame*& frame) {
  // Keeps the address for the search in wxTopLevelWindows. It is only compared, never
  // dereferenced, since the frame may be gone by then.
  CMainFrame* const closing = frame;
  ASSERT_TRUE(RunUntil([&] {
    // Windows scheduled for destruction are deleted during idle processing, so each check runs one
    // idle pass first.
    wxTheApp->ProcessIdle();
    return wxTopLevelWindows.Find(closing) == nullptr;
  }));
  // Reached only once the frame is gone. On a timeout the assertion returns early and the pointer
  // stays set, leaving the frame to the fixture.
  frame = nullptr;
}

TEST_F(WindowTest, ExitEmptiesListAndRegistryThenDestroysTheFrame) {
  Announce(UnitNamed("alpha", 1));
  Announce(UnitNamed("beta", 2));
  m_sends.Clear();
  Command(ID_EXIT);
  // The steps before the close ran at once; the frame goes on the next idle.
  EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(m_frame));
  EXPECT_EQ(List()->GetItemCount(), 0);
  EXPECT_EQ(tesk::FrameProbe::FleetOf(*m_frame).Units().GetCount(), 0u);
  WaitForDestruction(m_frame);
  EXPECT_TRUE(m_sends.All().empty());
}

TEST_F(WindowTest, CloseBoxDestroysTheFrameWithItsRecords) {
  Announce(UnitNamed("alpha", 1));
  Announce(UnitNamed("beta", 2));
  m_sends.Clear();
  // A true result means that no close handler vetoed the request.
  EXPECT_TRUE(m_frame->Close());
  WaitForDestruction(m_frame);
  EXPECT_TRUE(m_sends.All().empty());
}

// Events still queued when the frame is destroyed are deleted unhandled;
// the blocks they carry go with them (the sanitizer run checks the leak).
TEST_F(WindowTest, BlocksOfEventsStillQueuedGoWithTheFrame) {
  Announce(UnitNamed("alpha", 1));
  // QueueEvent takes ownership of the event and returns without handling it.
  m_frame->GetEventHandler()->QueueEvent(
      new CUnitDataEvent(ID_UNIT_ANNOUNCE, ToBlock(AnnounceBytes(UnitNamed("beta", 2)))));
  m_frame->GetEventHandler()->QueueEvent(
      new CUnitDataEvent(ID_UNIT_STATUS, ToBlock(StatusBytes(StatusFields{}))));
  ASSERT_TRUE(wxTheApp->HasPendingEvents());
  // Only alpha is registered, which shows that the queued announcement of beta has not been
  // handled.
  EXPECT_EQ(tesk::FrameProbe::FleetOf(*m_frame).Units().GetCount(), 1u);
  // Deleted directly instead of through Close, so that no pass of the event loop can deliver the
  // two events first.
  delete m_frame;
  m_frame = nullptr;
}

}  // namespace
}  // namespace tesk::test
