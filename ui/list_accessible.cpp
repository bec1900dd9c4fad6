// SPDX-License-Identifier: MIT

// What the table shows, read from the list itself on every system; the
// accessible objects that a reader sees are the system's own.
#include "ui/list_accessible.h"

namespace tesk {

int ListAccessible::Rows() const { return m_list->GetItemCount(); }

int ListAccessible::Columns() const { return m_list->GetColumnCount(); }

wxString ListAccessible::Cell(long row, int column) const {
  return m_list->GetItemText(row, column);
}

wxString ListAccessible::ColumnTitle(int column) const {
  wxListItem item;
  item.SetMask(wxLIST_MASK_TEXT);
  return m_list->GetColumn(column, item) ? item.GetText() : wxString();
}

wxString ListAccessible::Note(long row) const { return m_note ? m_note(row) : wxString(); }

long ListAccessible::SelectedRow() const {
  return m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

long ListAccessible::FocusedRow() const {
  return m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
}

void ListAccessible::Select(long row, bool on) {
  m_list->SetItemState(row, on ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0,
                       wxLIST_STATE_SELECTED);
}

}  // namespace tesk
