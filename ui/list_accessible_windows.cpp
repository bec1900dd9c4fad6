// SPDX-License-Identifier: MIT

// On Windows the list is the system's own list view, which screen readers
// read as a table with its rows, cells, selection and focus, and whose
// changes the system announces: nothing is added to it but the queries.
#include "ui/list_accessible.h"

namespace tesk {

ListAccessible* ListAccessible::Attach(wxListCtrl* list, const wxString& name, RowNote note) {
  return new ListAccessible(list, name, std::move(note));
}

ListAccessible::ListAccessible(wxListCtrl* list, const wxString& name, RowNote note)
    : m_list(list), m_rowsWindow(list), m_note(std::move(note)) {
  // The name a reader says for the table.
  m_list->SetName(name);
  m_list->Bind(wxEVT_DESTROY, &ListAccessible::OnDestroy, this);
}

ListAccessible::~ListAccessible() = default;

void ListAccessible::Unbind() { m_list->Unbind(wxEVT_DESTROY, &ListAccessible::OnDestroy, this); }

void ListAccessible::OnDestroy(wxWindowDestroyEvent& event) {
  event.Skip();
  if (event.GetEventObject() != m_list) return;
  Unbind();
  delete this;
}

bool ListAccessible::HasFocus() const { return m_list->HasFocus(); }

// The list view tells of its own changes.
void ListAccessible::CellChanged(long, int) {}

void ListAccessible::RowNoteChanged(long) {}

}  // namespace tesk
