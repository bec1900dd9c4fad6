// SPDX-License-Identifier: MIT

#include "dialogs/tz_dialog_probe.h"

#include "dialogs/tz_dialog.h"

namespace tesk {

// Hands out the private record and control pointers of a CTZDialog, which names this class as a
// friend. The const reference protects only the dialog's own members, so a caller can still
// operate the controls. Ownership stays where it was, and control pointers are valid only while
// the dialog lives.
CClockNode* TzDialogProbe::Unit(const CTZDialog& dialog) { return dialog.m_unit; }

wxComboBox* TzDialogProbe::PageCountChoice(const CTZDialog& dialog) {
  return dialog.m_pageCountChoice;
}

wxSpinCtrl* TzDialogProbe::HoldTimeSpin(const CTZDialog& dialog) { return dialog.m_holdTime; }

wxNotebook* TzDialogProbe::Notebook(const CTZDialog& dialog) { return dialog.m_notebook; }

wxPanel* TzDialogProbe::Page(const CTZDialog& dialog, int page) { return dialog.m_pages[page]; }

// Page and row count from 0 and are not range-checked.
wxStaticText* TzDialogProbe::RowLabel(const CTZDialog& dialog, int page, int row) {
  return dialog.m_rowLabels[page][row];
}

wxCheckBox* TzDialogProbe::Calendar(const CTZDialog& dialog, int page, int row) {
  return dialog.m_calendars[page][row];
}

wxTextCtrl* TzDialogProbe::Legend(const CTZDialog& dialog, int page, int row) {
  return dialog.m_legendTexts[page][row];
}

wxComboBox* TzDialogProbe::ZoneChoice(const CTZDialog& dialog, int page, int row) {
  return dialog.m_zoneChoices[page][row];
}

}  // namespace tesk
