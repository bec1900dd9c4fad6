// SPDX-License-Identifier: MIT

// The three windows of the main frame's client area: the splitter, the unit
// list on its left and the detail pane on its right.
#pragma once

#include <wx/listctrl.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

class wxFrame;

namespace tesk {
class ListAccessible;
}

// Splits the frame's client area side by side. Its own handling of sash
// moves only passes them on, so the toolkit's behaviour applies unchanged.
class MySplitterWindow : public wxSplitterWindow {
 public:
  explicit MySplitterWindow(wxFrame* parent);

 private:
  void OnSashPosition(wxSplitterEvent& event);

  wxDECLARE_EVENT_TABLE();
};

// One row per unit record: host name, then the MAC text that keys the
// record. The list handles none of its item events; they travel up to the
// frame. A screen reader reads it as a table (ui/list_accessible.h).
class MyListControl : public wxListCtrl {
 public:
  enum Column { kHostNameColumn = 0, kMacColumn = 1 };

  explicit MyListControl(wxWindow* parent);

  // Turns ROW's text red, as an activated row shows; a reader hears it in
  // the row's description.
  void MarkActivated(long row);

 private:
  wxString RowNote(long row) const;
  void OnRowInserted(wxListEvent& event);

  tesk::ListAccessible* m_accessible;  // owned by the list's own window

  wxDECLARE_EVENT_TABLE();
};

// The selected unit's details: read-only, multi-line, no vertical scroll
// bar while the text fits (ui/pane_scrolling.h), on the face colour of
// buttons and dialogs.
class MyDetailControl : public wxTextCtrl {
 public:
  explicit MyDetailControl(wxWindow* parent);
};
