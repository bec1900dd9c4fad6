// SPDX-License-Identifier: MIT

// What a screen reader reads of a report list: a table of rows and cells with
// a selection, read live from the list. The toolkit's own accessibility
// support is built out of its GTK port, so the list's GTK widget is given an
// accessible object of the project's own making (ui/list_accessible.cpp).
#pragma once

#include <wx/listctrl.h>
#include <wx/string.h>

#include <functional>

namespace tesk {

// Owned by the list: it goes when the list is destroyed. The list keeps
// everything it does; this only listens to its item events and answers a
// reader's questions from the list itself.
class ListAccessible {
 public:
  // What a row means beyond its text (a red row's meaning), read as the
  // description of its cells; empty for none.
  using RowNote = std::function<wxString(long row)>;

  // Attaches to LIST, whose table a reader knows by NAME.
  static ListAccessible* Attach(wxListCtrl* list, const wxString& name, RowNote note);

  ListAccessible(const ListAccessible&) = delete;
  ListAccessible& operator=(const ListAccessible&) = delete;

  // The list sends no event when a cell's text or a row's look changes:
  // its owner says so, and a reader who has read the row is told.
  void CellChanged(long row, int column);
  void RowNoteChanged(long row);

  // What the table shows, for the accessible objects.
  int Rows() const;
  int Columns() const;
  wxString Cell(long row, int column) const;
  wxString ColumnTitle(int column) const;
  wxString Note(long row) const;
  long SelectedRow() const;
  long FocusedRow() const;
  bool HasFocus() const;
  // A reader's request to select (or clear) ROW: done as a user's click
  // would be, so the list's own events follow.
  void Select(long row, bool on);

 private:
  ListAccessible(wxListCtrl* list, const wxString& name, RowNote note);
  ~ListAccessible();

  void OnSelected(wxListEvent& event);
  void OnDeselected(wxListEvent& event);
  void OnFocused(wxListEvent& event);
  void OnInserted(wxListEvent& event);
  void OnDeleted(wxListEvent& event);
  void OnDeletedAll(wxListEvent& event);
  void OnDestroy(wxWindowDestroyEvent& event);
  void Unbind();

  wxListCtrl* m_list;
  wxWindow* m_rowsWindow;  // the list's child that holds the rows and the focus
  RowNote m_note;
  void* m_table = nullptr;  // the table's accessible object; one reference, ours
};

}  // namespace tesk
