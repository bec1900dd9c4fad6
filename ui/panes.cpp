// SPDX-License-Identifier: MIT

#include "ui/panes.h"

#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/translation.h>

#include <algorithm>
#include <string_view>

#include "ui/list_accessible.h"
#include "ui/main_frame.h"
#include "ui/pane_scrolling.h"

// ----------------------------------------------------------------------------
// MySplitterWindow
// ----------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MySplitterWindow, wxSplitterWindow)
  EVT_SPLITTER_SASH_POS_CHANGING(wxID_ANY, MySplitterWindow::OnSashPosition)
  EVT_SPLITTER_SASH_POS_CHANGED(wxID_ANY, MySplitterWindow::OnSashPosition)
wxEND_EVENT_TABLE()

MySplitterWindow::MySplitterWindow(wxFrame* parent)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3DSASH,
                       "splitter") {}

void MySplitterWindow::OnSashPosition(wxSplitterEvent& event) { event.Skip(); }

// ----------------------------------------------------------------------------
// MyListControl
// ----------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyListControl, wxListCtrl)
  EVT_LIST_INSERT_ITEM(wxID_ANY, MyListControl::OnRowInserted)
wxEND_EVENT_TABLE()

namespace {

constexpr int kHostNameWidth = 200;
constexpr int kMacWidth = 150;
// The generic list draws a cell's text this much narrower than its column,
// and cuts what does not fit with an ellipsis.
constexpr int kCellTextMargin = 8;

const wxColour kActivatedColour(255, 0, 0);
// What a reader is told of the list and of a red row.
const char kUnitListName[] = wxTRANSLATE("Units");
const char kActivatedNote[] = wxTRANSLATE("Activated");

// Wide enough for any MAC text in WINDOW's font: each hex digit is tried,
// since in a proportional font they differ. At the usual desktop sizes the
// column keeps its own width; a large font widens it rather than cut the
// key of every row.
int MacColumnWidth(const wxWindow& window) {
  int widest = 0;
  for (const char digit : std::string_view("0123456789ABCDEF")) {
    wxString mac;
    for (int pair = 0; pair < 6; ++pair) mac << (pair ? ":" : "") << digit << digit;
    widest = std::max(widest, window.GetTextExtent(mac).GetWidth());
  }
  return std::max(kMacWidth, widest + kCellTextMargin);
}

}  // namespace

MyListControl::MyListControl(wxWindow* parent)
    : wxListCtrl(parent, ID_UNIT_LIST, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_SORT_ASCENDING | wxBORDER_SUNKEN,
                 wxDefaultValidator, "listCtrl") {
  InsertColumn(kHostNameColumn, _("Hostname"), wxLIST_FORMAT_LEFT, kHostNameWidth);
  InsertColumn(kMacColumn, _("MAC"), wxLIST_FORMAT_LEFT, MacColumnWidth(*this));
  m_accessible = tesk::ListAccessible::Attach(this, wxGetTranslation(kUnitListName),
                                              [this](long row) { return RowNote(row); });
}

// The toolkit tells of every row inserted with an event that would climb to
// the frame and the application, thousands of them in a burst, and nobody
// above the list reads it. The reader's handler, bound to the list, has it
// before the list's own table; here it ends.
void MyListControl::OnRowInserted(wxListEvent& WXUNUSED(event)) {}

void MyListControl::MarkActivated(long row) {
  SetItemTextColour(row, kActivatedColour);
  m_accessible->RowNoteChanged(row);
}

wxString MyListControl::RowNote(long row) const {
  return GetItemTextColour(row) == kActivatedColour ? wxGetTranslation(kActivatedNote) : wxString();
}

// ----------------------------------------------------------------------------
// MyDetailControl
// ----------------------------------------------------------------------------

MyDetailControl::MyDetailControl(wxWindow* parent)
    : wxTextCtrl(parent, ID_UNIT_DETAIL, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_READONLY | wxTE_NO_VSCROLL, wxDefaultValidator, "text") {
  tesk::ScrollWhereTextDoesNotFit(this);
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}
