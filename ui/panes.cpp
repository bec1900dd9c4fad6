// SPDX-License-Identifier: MIT

#include "ui/panes.h"

#include <wx/frame.h>
#include <wx/settings.h>

#include "ui/list_accessible.h"
#include "ui/main_frame.h"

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

namespace {

constexpr int kHostNameWidth = 200;
constexpr int kMacWidth = 150;

const wxColour kActivatedColour(255, 0, 0);
// What a reader is told of the list and of a red row.
const char kUnitListName[] = "Units";
const char kActivatedNote[] = "Activated";

}  // namespace

MyListControl::MyListControl(wxWindow* parent)
    : wxListCtrl(parent, ID_UNIT_LIST, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_SORT_ASCENDING | wxBORDER_SUNKEN,
                 wxDefaultValidator, "listCtrl") {
  InsertColumn(kHostNameColumn, "Hostname", wxLIST_FORMAT_LEFT, kHostNameWidth);
  InsertColumn(kMacColumn, "MAC", wxLIST_FORMAT_LEFT, kMacWidth);
  m_accessible =
      tesk::ListAccessible::Attach(this, kUnitListName, [this](long row) { return RowNote(row); });
}

void MyListControl::MarkActivated(long row) {
  SetItemTextColour(row, kActivatedColour);
  m_accessible->RowNoteChanged(row);
}

wxString MyListControl::RowNote(long row) const {
  return GetItemTextColour(row) == kActivatedColour ? wxString(kActivatedNote) : wxString();
}

// ----------------------------------------------------------------------------
// MyDetailControl
// ----------------------------------------------------------------------------

MyDetailControl::MyDetailControl(wxWindow* parent)
    : wxTextCtrl(parent, ID_UNIT_DETAIL, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_READONLY | wxTE_NO_VSCROLL, wxDefaultValidator, "text") {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}
