// SPDX-License-Identifier: MIT

// How a reader gets here: the accessibility bridge (linked into GTK 3
// itself) walks the widget tree with gtk_widget_get_accessible(). The
// toolkit makes every window's widget itself, of one class of its own, and
// GTK asks the accessibility registry only about widget classes that name
// no accessible type of their own, which that class's ancestor does. So
// neither a widget class nor a factory of ours is ever consulted. What is
// consulted is the widget class's get_accessible: it is wrapped once per
// class, and the wrapper answers the object kept on a widget, or calls the
// class's own.
//
// The table's children are its cells, row after row (index = row * columns
// + column), made only when a reader asks for one: a list nobody reads
// keeps nothing per row.

#include <atk/atk.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <map>
#include <vector>

#include "ui/list_accessible.h"

namespace {

using tesk::ListAccessible;

// ----------------------------------------------------------------------------
// A widget's own accessible object
// ----------------------------------------------------------------------------

GQuark AccessibleQuark() {
  static const GQuark quark = g_quark_from_static_string("tesk-accessible");
  return quark;
}

using GetAccessibleFn = AtkObject* (*)(GtkWidget*);

std::map<GType, GetAccessibleFn>& WrappedClasses() {
  static std::map<GType, GetAccessibleFn> classes;
  return classes;
}

AtkObject* GetOwnAccessible(GtkWidget* widget) {
  if (auto* own = static_cast<AtkObject*>(g_object_get_qdata(G_OBJECT(widget), AccessibleQuark())))
    return own;
  // The class wrapped is the widget's own or one of its ancestors.
  for (GType type = G_OBJECT_TYPE(widget); type; type = g_type_parent(type)) {
    const auto it = WrappedClasses().find(type);
    if (it != WrappedClasses().end()) return it->second(widget);
  }
  return nullptr;
}

void OnWidgetDestroyed(GtkWidget* widget, gpointer) {
  auto* own = static_cast<AtkObject*>(g_object_steal_qdata(G_OBJECT(widget), AccessibleQuark()));
  if (!own) return;
  // Announces "defunct", once: the bridge drops the object on it, and warns
  // about a second one.
  gtk_accessible_set_widget(GTK_ACCESSIBLE(own), nullptr);
  g_object_unref(own);
}

// From now on gtk_widget_get_accessible(WIDGET) answers OWN; the widget
// holds a reference until it is destroyed.
void SetOwnAccessible(GtkWidget* widget, AtkObject* own) {
  GtkWidgetClass* klass = GTK_WIDGET_GET_CLASS(widget);
  if (klass->get_accessible != GetOwnAccessible) {
    WrappedClasses()[G_OBJECT_TYPE(widget)] = klass->get_accessible;
    klass->get_accessible = GetOwnAccessible;
  }
  g_object_set_qdata(G_OBJECT(widget), AccessibleQuark(), g_object_ref(own));
  g_signal_connect(widget, "destroy", G_CALLBACK(OnWidgetDestroyed), nullptr);
}

// ----------------------------------------------------------------------------
// The object types: the table and its cells
// ----------------------------------------------------------------------------

struct TableData;

struct TeskListTable {
  GtkWidgetAccessible parent;
  TableData* data;
};
struct TeskListTableClass {
  GtkWidgetAccessibleClass parent_class;
};

constexpr long kHeaderRow = -1;

struct TeskListCell {
  AtkObject parent;
  TeskListTable* table;  // not a reference; null once the table forgets it
  long row;              // kHeaderRow for a column header
  int column;
};
struct TeskListCellClass {
  AtkObjectClass parent_class;
};

GType TableType();
GType CellType();

TeskListTable* AsTable(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, TableType(), TeskListTable);
}
TeskListCell* AsCell(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, CellType(), TeskListCell);
}

struct TableData {
  ListAccessible* source = nullptr;  // null once the list is gone
  // One entry per row of the list, in its order, with the cells made for
  // it so far. Rows move with the list's inserts and deletes, so a cell a
  // reader holds stays with its row when sorted rows arrive above it.
  std::vector<std::vector<AtkObject*>> rows;
  std::vector<AtkObject*> headers;
  std::size_t cells = 0;  // cells made and still held
};

gpointer g_tableParentClass = nullptr;

ListAccessible* SourceOf(gpointer table) { return AsTable(table)->data->source; }

AtkObject* NewCell(TeskListTable* table, long row, int column) {
  auto* cell = AsCell(g_object_new(CellType(), nullptr));
  cell->table = table;
  cell->row = row;
  cell->column = column;
  atk_object_set_role(ATK_OBJECT(cell),
                      row == kHeaderRow ? ATK_ROLE_TABLE_COLUMN_HEADER : ATK_ROLE_TABLE_CELL);
  return ATK_OBJECT(cell);
}

// The cell at ROW, COLUMN, made on first use (a borrowed reference).
AtkObject* CellAt(TeskListTable* table, long row, int column) {
  ListAccessible* source = table->data->source;
  if (!source || row < 0 || row >= source->Rows() || column < 0 || column >= source->Columns())
    return nullptr;
  auto& rows = table->data->rows;
  if (rows.size() != static_cast<std::size_t>(source->Rows())) rows.resize(source->Rows());
  auto& cells = rows[row];
  if (cells.size() <= static_cast<std::size_t>(column)) cells.resize(column + 1, nullptr);
  if (!cells[column]) {
    cells[column] = NewCell(table, row, column);
    ++table->data->cells;
  }
  return cells[column];
}

AtkObject* HeaderAt(TeskListTable* table, int column) {
  ListAccessible* source = table->data->source;
  if (!source || column < 0 || column >= source->Columns()) return nullptr;
  auto& headers = table->data->headers;
  if (headers.size() <= static_cast<std::size_t>(column)) headers.resize(column + 1, nullptr);
  if (!headers[column]) headers[column] = NewCell(table, kHeaderRow, column);
  return headers[column];
}

void ForgetCell(AtkObject* object) {
  TeskListCell* cell = AsCell(object);
  cell->table = nullptr;
  atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
  g_object_unref(object);
}

void ForgetRows(TableData* data) {
  for (auto& cells : data->rows)
    for (AtkObject* cell : cells)
      if (cell) ForgetCell(cell);
  data->rows.clear();
  data->cells = 0;
}

void RenumberFrom(TableData* data, std::size_t first) {
  if (data->cells == 0) return;
  for (std::size_t r = first; r < data->rows.size(); ++r)
    for (AtkObject* cell : data->rows[r])
      if (cell) AsCell(cell)->row = static_cast<long>(r);
}

void NotifyRow(TableData* data, long row, AtkStateType state, bool on) {
  if (row < 0 || static_cast<std::size_t>(row) >= data->rows.size()) return;
  for (AtkObject* cell : data->rows[row])
    if (cell) atk_object_notify_state_change(cell, state, on);
}

// A name or description asked for is kept on the object, so that the
// pointer handed out stays valid until the next question.
const gchar* KeepText(AtkObject* object, const char* key, const wxString& text) {
  g_object_set_data_full(G_OBJECT(object), key, g_strdup(text.utf8_str()), g_free);
  return static_cast<const gchar*>(g_object_get_data(G_OBJECT(object), key));
}

// --- the table: AtkObject --------------------------------------------------

gint TableChildCount(AtkObject* table) {
  ListAccessible* source = SourceOf(table);
  return source ? source->Rows() * source->Columns() : 0;
}

AtkObject* TableRefChild(AtkObject* table, gint index) {
  ListAccessible* source = SourceOf(table);
  if (!source || source->Columns() == 0 || index < 0) return nullptr;
  AtkObject* cell = CellAt(AsTable(table), index / source->Columns(), index % source->Columns());
  return cell ? ATK_OBJECT(g_object_ref(cell)) : nullptr;
}

AtkStateSet* TableStates(AtkObject* table) {
  AtkStateSet* states = ATK_OBJECT_CLASS(g_tableParentClass)->ref_state_set(table);
  if (SourceOf(table)) {
    atk_state_set_add_state(states, ATK_STATE_MANAGES_DESCENDANTS);
    atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
  } else {
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
  }
  return states;
}

void TableInitialize(AtkObject* table, gpointer widget) {
  ATK_OBJECT_CLASS(g_tableParentClass)->initialize(table, widget);
  table->role = ATK_ROLE_TABLE;
}

void TableFinalize(GObject* table) {
  TableData* data = AsTable(table)->data;
  ForgetRows(data);
  for (AtkObject* header : data->headers)
    if (header) ForgetCell(header);
  delete data;
  G_OBJECT_CLASS(g_tableParentClass)->finalize(table);
}

// --- the table: AtkTable ---------------------------------------------------

AtkObject* TableRefAt(AtkTable* table, gint row, gint column) {
  AtkObject* cell = CellAt(AsTable(table), row, column);
  return cell ? ATK_OBJECT(g_object_ref(cell)) : nullptr;
}
gint TableIndexAt(AtkTable* table, gint row, gint column) {
  ListAccessible* source = SourceOf(table);
  return source ? row * source->Columns() + column : -1;
}
gint TableColumnAtIndex(AtkTable* table, gint index) {
  ListAccessible* source = SourceOf(table);
  return source && source->Columns() ? index % source->Columns() : -1;
}
gint TableRowAtIndex(AtkTable* table, gint index) {
  ListAccessible* source = SourceOf(table);
  return source && source->Columns() ? index / source->Columns() : -1;
}
gint TableColumns(AtkTable* table) {
  ListAccessible* source = SourceOf(table);
  return source ? source->Columns() : 0;
}
gint TableRows(AtkTable* table) {
  ListAccessible* source = SourceOf(table);
  return source ? source->Rows() : 0;
}
const gchar* TableColumnDescription(AtkTable* table, gint column) {
  AtkObject* header = HeaderAt(AsTable(table), column);
  return header ? atk_object_get_name(header) : nullptr;
}
AtkObject* TableColumnHeader(AtkTable* table, gint column) {
  return HeaderAt(AsTable(table), column);  // borrowed, as AtkTable has it
}
gint TableSelectedRows(AtkTable* table, gint** selected) {
  ListAccessible* source = SourceOf(table);
  const long row = source ? source->SelectedRow() : -1;
  if (row < 0) {
    if (selected) *selected = nullptr;
    return 0;
  }
  if (selected) {
    *selected = g_new(gint, 1);
    (*selected)[0] = static_cast<gint>(row);
  }
  return 1;
}
gboolean TableRowSelected(AtkTable* table, gint row) {
  ListAccessible* source = SourceOf(table);
  return source && source->SelectedRow() == row;
}
gboolean TableCellSelected(AtkTable* table, gint row, gint) { return TableRowSelected(table, row); }
gboolean TableSelectRow(AtkTable* table, gint row) {
  ListAccessible* source = SourceOf(table);
  if (!source || row < 0 || row >= source->Rows()) return FALSE;
  source->Select(row, true);
  return TRUE;
}
gboolean TableUnselectRow(AtkTable* table, gint row) {
  if (!TableRowSelected(table, row)) return FALSE;
  SourceOf(table)->Select(row, false);
  return TRUE;
}

void InitTableInterface(gpointer iface, gpointer) {
  auto* table = static_cast<AtkTableIface*>(iface);
  table->ref_at = TableRefAt;
  table->get_index_at = TableIndexAt;
  table->get_column_at_index = TableColumnAtIndex;
  table->get_row_at_index = TableRowAtIndex;
  table->get_n_columns = TableColumns;
  table->get_n_rows = TableRows;
  table->get_column_description = TableColumnDescription;
  table->get_column_header = TableColumnHeader;
  table->get_selected_rows = TableSelectedRows;
  table->is_row_selected = TableRowSelected;
  table->is_selected = TableCellSelected;
  table->add_row_selection = TableSelectRow;
  table->remove_row_selection = TableUnselectRow;
}

// --- the table: AtkSelection (the selected row's cells) -------------------

gboolean SelectionAdd(AtkSelection* table, gint index) {
  return TableSelectRow(ATK_TABLE(table), TableRowAtIndex(ATK_TABLE(table), index));
}
gboolean SelectionClear(AtkSelection* table) {
  ListAccessible* source = SourceOf(table);
  if (!source) return FALSE;
  if (source->SelectedRow() >= 0) source->Select(source->SelectedRow(), false);
  return TRUE;
}
AtkObject* SelectionRef(AtkSelection* table, gint i) {
  ListAccessible* source = SourceOf(table);
  if (!source || source->SelectedRow() < 0) return nullptr;
  AtkObject* cell = CellAt(AsTable(table), source->SelectedRow(), i);
  return cell ? ATK_OBJECT(g_object_ref(cell)) : nullptr;
}
gint SelectionCount(AtkSelection* table) {
  ListAccessible* source = SourceOf(table);
  return source && source->SelectedRow() >= 0 ? source->Columns() : 0;
}
gboolean SelectionHas(AtkSelection* table, gint index) {
  return TableRowSelected(ATK_TABLE(table), TableRowAtIndex(ATK_TABLE(table), index));
}
gboolean SelectionRemove(AtkSelection* table, gint) { return SelectionClear(table); }

void InitSelectionInterface(gpointer iface, gpointer) {
  auto* selection = static_cast<AtkSelectionIface*>(iface);
  selection->add_selection = SelectionAdd;
  selection->clear_selection = SelectionClear;
  selection->ref_selection = SelectionRef;
  selection->get_selection_count = SelectionCount;
  selection->is_child_selected = SelectionHas;
  selection->remove_selection = SelectionRemove;
}

// --- the cells: AtkObject --------------------------------------------------

ListAccessible* CellSource(gpointer object) {
  TeskListCell* cell = AsCell(object);
  return cell->table ? cell->table->data->source : nullptr;
}

const gchar* CellName(AtkObject* object) {
  TeskListCell* cell = AsCell(object);
  ListAccessible* source = CellSource(object);
  if (!source) return "";
  return KeepText(object, "tesk-name",
                  cell->row == kHeaderRow ? source->ColumnTitle(cell->column)
                                          : source->Cell(cell->row, cell->column));
}

const gchar* CellDescription(AtkObject* object) {
  TeskListCell* cell = AsCell(object);
  ListAccessible* source = CellSource(object);
  if (!source || cell->row == kHeaderRow) return nullptr;
  const wxString note = source->Note(cell->row);
  return note.empty() ? nullptr : KeepText(object, "tesk-description", note);
}

AtkObject* CellParent(AtkObject* object) {
  TeskListCell* cell = AsCell(object);
  return cell->table ? ATK_OBJECT(cell->table) : nullptr;
}

gint CellIndex(AtkObject* object) {
  TeskListCell* cell = AsCell(object);
  ListAccessible* source = CellSource(object);
  if (!source || cell->row == kHeaderRow) return -1;
  return static_cast<gint>(cell->row * source->Columns() + cell->column);
}

AtkStateSet* CellStates(AtkObject* object) {
  AtkStateSet* states = atk_state_set_new();
  TeskListCell* cell = AsCell(object);
  ListAccessible* source = CellSource(object);
  if (!source) {
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    return states;
  }
  // Cells have no place on screen of their own; they are shown while the
  // list is.
  for (AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE,
                             ATK_STATE_SHOWING, ATK_STATE_TRANSIENT})
    atk_state_set_add_state(states, state);
  if (cell->row != kHeaderRow) {
    atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    if (source->SelectedRow() == cell->row) atk_state_set_add_state(states, ATK_STATE_SELECTED);
    if (source->FocusedRow() == cell->row && source->HasFocus())
      atk_state_set_add_state(states, ATK_STATE_FOCUSED);
  }
  return states;
}

// --- the cells: AtkTableCell -----------------------------------------------

gboolean CellPosition(AtkTableCell* object, gint* row, gint* column) {
  TeskListCell* cell = AsCell(object);
  if (!cell->table || cell->row == kHeaderRow) return FALSE;
  *row = static_cast<gint>(cell->row);
  *column = cell->column;
  return TRUE;
}
gint CellSpan(AtkTableCell*) { return 1; }
gboolean CellPositionAndSpan(AtkTableCell* object, gint* row, gint* column, gint* rowSpan,
                             gint* columnSpan) {
  *rowSpan = *columnSpan = 1;
  return CellPosition(object, row, column);
}
AtkObject* CellTable(AtkTableCell* object) {
  TeskListCell* cell = AsCell(object);
  return cell->table ? ATK_OBJECT(g_object_ref(cell->table)) : nullptr;
}
GPtrArray* CellColumnHeaders(AtkTableCell* object) {
  TeskListCell* cell = AsCell(object);
  GPtrArray* headers = g_ptr_array_new_with_free_func(g_object_unref);
  if (cell->table && cell->row != kHeaderRow)
    if (AtkObject* header = HeaderAt(cell->table, cell->column))
      g_ptr_array_add(headers, g_object_ref(header));
  return headers;
}
GPtrArray* CellRowHeaders(AtkTableCell*) { return g_ptr_array_new_with_free_func(g_object_unref); }

void InitCellInterface(gpointer iface, gpointer) {
  auto* cell = static_cast<AtkTableCellIface*>(iface);
  cell->get_position = CellPosition;
  cell->get_column_span = CellSpan;
  cell->get_row_span = CellSpan;
  cell->get_row_column_span = CellPositionAndSpan;
  cell->get_table = CellTable;
  cell->get_column_header_cells = CellColumnHeaders;
  cell->get_row_header_cells = CellRowHeaders;
}

// --- type registration -----------------------------------------------------

void InitTableClass(gpointer klass, gpointer) {
  g_tableParentClass = g_type_class_peek_parent(klass);
  AtkObjectClass* object = ATK_OBJECT_CLASS(klass);
  object->get_n_children = TableChildCount;
  object->ref_child = TableRefChild;
  object->ref_state_set = TableStates;
  object->initialize = TableInitialize;
  G_OBJECT_CLASS(klass)->finalize = TableFinalize;
}

void InitTable(GTypeInstance* instance, gpointer) {
  reinterpret_cast<TeskListTable*>(instance)->data = new TableData;
}

GType TableType() {
  static const GType type = [] {
    GTypeInfo info = {};
    info.class_size = sizeof(TeskListTableClass);
    info.class_init = InitTableClass;
    info.instance_size = sizeof(TeskListTable);
    info.instance_init = InitTable;
    const GType t =
        g_type_register_static(GTK_TYPE_WIDGET_ACCESSIBLE, "TeskListTable", &info, GTypeFlags(0));
    const GInterfaceInfo table = {InitTableInterface, nullptr, nullptr};
    const GInterfaceInfo selection = {InitSelectionInterface, nullptr, nullptr};
    g_type_add_interface_static(t, ATK_TYPE_TABLE, &table);
    g_type_add_interface_static(t, ATK_TYPE_SELECTION, &selection);
    return t;
  }();
  return type;
}

void InitCellClass(gpointer klass, gpointer) {
  AtkObjectClass* object = ATK_OBJECT_CLASS(klass);
  object->get_name = CellName;
  object->get_description = CellDescription;
  object->get_parent = CellParent;
  object->get_index_in_parent = CellIndex;
  object->ref_state_set = CellStates;
}

GType CellType() {
  static const GType type = [] {
    GTypeInfo info = {};
    info.class_size = sizeof(TeskListCellClass);
    info.class_init = InitCellClass;
    info.instance_size = sizeof(TeskListCell);
    const GType t = g_type_register_static(ATK_TYPE_OBJECT, "TeskListCell", &info, GTypeFlags(0));
    const GInterfaceInfo cell = {InitCellInterface, nullptr, nullptr};
    g_type_add_interface_static(t, ATK_TYPE_TABLE_CELL, &cell);
    return t;
  }();
  return type;
}

TeskListTable* TableOf(void* table) { return AsTable(table); }

}  // namespace

namespace tesk {

// ----------------------------------------------------------------------------
// ListAccessible
// ----------------------------------------------------------------------------

ListAccessible* ListAccessible::Attach(wxListCtrl* list, const wxString& name, RowNote note) {
  return new ListAccessible(list, name, std::move(note));
}

ListAccessible::ListAccessible(wxListCtrl* list, const wxString& name, RowNote note)
    : m_list(list), m_note(std::move(note)) {
  // The generic list draws its rows in a child window of its own, which is
  // also the one that takes the keyboard focus and that the list scrolls:
  // its widget is where a reader finds the table.
  m_rowsWindow = m_list->GetTargetWindow() ? m_list->GetTargetWindow() : m_list;
  GtkWidget* widget = m_rowsWindow->GetHandle();
  AtkObject* table = ATK_OBJECT(g_object_new(TableType(), "widget", widget, nullptr));
  atk_object_initialize(table, widget);
  atk_object_set_name(table, name.utf8_str());
  TableOf(table)->data->source = this;
  SetOwnAccessible(widget, table);
  m_table = table;

  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &ListAccessible::OnSelected, this);
  m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, &ListAccessible::OnDeselected, this);
  m_list->Bind(wxEVT_LIST_ITEM_FOCUSED, &ListAccessible::OnFocused, this);
  m_list->Bind(wxEVT_LIST_INSERT_ITEM, &ListAccessible::OnInserted, this);
  m_list->Bind(wxEVT_LIST_DELETE_ITEM, &ListAccessible::OnDeleted, this);
  m_list->Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &ListAccessible::OnDeletedAll, this);
  m_list->Bind(wxEVT_DESTROY, &ListAccessible::OnDestroy, this);
}

ListAccessible::~ListAccessible() {
  // What a reader still holds answers empty from now on; "defunct" is said
  // by the widget's own end (OnWidgetDestroyed).
  TableOf(m_table)->data->source = nullptr;
  g_object_unref(m_table);
}

void ListAccessible::Unbind() {
  m_list->Unbind(wxEVT_LIST_ITEM_SELECTED, &ListAccessible::OnSelected, this);
  m_list->Unbind(wxEVT_LIST_ITEM_DESELECTED, &ListAccessible::OnDeselected, this);
  m_list->Unbind(wxEVT_LIST_ITEM_FOCUSED, &ListAccessible::OnFocused, this);
  m_list->Unbind(wxEVT_LIST_INSERT_ITEM, &ListAccessible::OnInserted, this);
  m_list->Unbind(wxEVT_LIST_DELETE_ITEM, &ListAccessible::OnDeleted, this);
  m_list->Unbind(wxEVT_LIST_DELETE_ALL_ITEMS, &ListAccessible::OnDeletedAll, this);
  m_list->Unbind(wxEVT_DESTROY, &ListAccessible::OnDestroy, this);
}

void ListAccessible::OnDestroy(wxWindowDestroyEvent& event) {
  event.Skip();
  if (event.GetEventObject() != m_list) return;
  // The list's rows window is destroyed after this event and sends a
  // delete-all from its destructor: nothing of this object may hear it.
  Unbind();
  delete this;
}

bool ListAccessible::HasFocus() const { return gtk_widget_has_focus(m_rowsWindow->GetHandle()); }

void ListAccessible::CellChanged(long row, int column) {
  TableData* data = TableOf(m_table)->data;
  if (row < 0 || static_cast<std::size_t>(row) >= data->rows.size() || column < 0) return;
  const auto& cells = data->rows[row];
  // Only a cell a reader has asked for can hold an old name.
  if (static_cast<std::size_t>(column) < cells.size() && cells[column])
    g_object_notify(G_OBJECT(cells[column]), "accessible-name");
}

void ListAccessible::RowNoteChanged(long row) {
  TableData* data = TableOf(m_table)->data;
  if (row < 0 || static_cast<std::size_t>(row) >= data->rows.size()) return;
  for (AtkObject* cell : data->rows[row])
    if (cell) g_object_notify(G_OBJECT(cell), "accessible-description");
}

void ListAccessible::OnSelected(wxListEvent& event) {
  event.Skip();
  NotifyRow(TableOf(m_table)->data, event.GetIndex(), ATK_STATE_SELECTED, true);
  g_signal_emit_by_name(m_table, "selection-changed");
}

void ListAccessible::OnDeselected(wxListEvent& event) {
  event.Skip();
  NotifyRow(TableOf(m_table)->data, event.GetIndex(), ATK_STATE_SELECTED, false);
  g_signal_emit_by_name(m_table, "selection-changed");
}

void ListAccessible::OnFocused(wxListEvent& event) {
  event.Skip();
  AtkObject* cell = CellAt(TableOf(m_table), event.GetIndex(), 0);
  if (!cell) return;
  // The current row is told whether or not the list holds the keyboard
  // focus, as GTK's own tree view does; "focused" only while it does.
  g_signal_emit_by_name(m_table, "active-descendant-changed", cell);
  if (HasFocus()) atk_object_notify_state_change(cell, ATK_STATE_FOCUSED, TRUE);
}

void ListAccessible::OnInserted(wxListEvent& event) {
  event.Skip();
  TableData* data = TableOf(m_table)->data;
  const long row = event.GetIndex();
  if (row < 0) return;
  // Rows are kept in step only while a reader holds cells of them; until
  // then the first cell asked for sizes them.
  auto& rows = data->rows;
  if (data->cells == 0) {
    rows.clear();
  } else {
    if (static_cast<std::size_t>(row) > rows.size()) rows.resize(row);
    rows.emplace(rows.begin() + row);
    RenumberFrom(data, row + 1);
  }
  // "row-inserted" rather than children-changed::add: the bridge drops an
  // add without its child, and making the new row's cells for it would
  // cost more than the insert itself.
  static const guint inserted = g_signal_lookup("row-inserted", ATK_TYPE_TABLE);
  g_signal_emit(m_table, inserted, 0, static_cast<gint>(row), 1);
}

void ListAccessible::OnDeleted(wxListEvent& event) {
  event.Skip();
  TableData* data = TableOf(m_table)->data;
  const long row = event.GetIndex();
  auto& rows = data->rows;
  if (data->cells == 0) {
    rows.clear();
  } else if (row >= 0 && static_cast<std::size_t>(row) < rows.size()) {
    const int columns = Columns();
    for (std::size_t c = 0; c < rows[row].size(); ++c) {
      if (AtkObject* cell = rows[row][c]) {
        g_signal_emit_by_name(m_table, "children-changed::remove",
                              static_cast<gint>(row * columns + c), cell);
        ForgetCell(cell);
        --data->cells;
      }
    }
    rows.erase(rows.begin() + row);
    RenumberFrom(data, row);
  }
  static const guint deleted = g_signal_lookup("row-deleted", ATK_TYPE_TABLE);
  g_signal_emit(m_table, deleted, 0, static_cast<gint>(row), 1);
}

void ListAccessible::OnDeletedAll(wxListEvent& event) {
  event.Skip();
  TableData* data = TableOf(m_table)->data;
  // Sent before the rows go.
  const gint rows = Rows();
  ForgetRows(data);
  if (rows > 0) g_signal_emit_by_name(m_table, "row-deleted", 0, rows);
  g_signal_emit_by_name(m_table, "visible-data-changed");
}

}  // namespace tesk
