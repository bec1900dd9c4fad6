// SPDX-License-Identifier: MIT

// The time zone dialog: the page count, the page hold time and, for every
// zone shown on the active pages, its location, calendar option and legend.
// It edits the zone values of one unit record in place, and only on OK.
#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

#include <array>
#include <cstdint>

#include "dialogs/zone_pages.h"

class CClockNode;
class wxBookCtrlEvent;
class wxCheckBox;
class wxComboBox;
class wxNotebook;
class wxPanel;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace tesk {
class TzDialogProbe;
}

// The rows of the three pages share their ids: one handler range serves
// every page.
enum TZDialogId {
  ID_TZ_DIALOG = 16000,
  ID_TZ_PAGES = 16025,  // the notebook
  ID_TZ_HOLD_TIME = 16030,
  ID_TZ_PAGE_COUNT = 16050,
  ID_TZ_CALENDAR = 16100,  // + row
  ID_TZ_CALENDAR_LAST = 16130,
  ID_TZ_ZONE = 16201,       // every row
  ID_TZ_ROW_LABEL = 16300,  // + row
  ID_TZ_LEGEND_FIRST = 16400,
  ID_TZ_LEGEND = 16401,  // every row
  ID_TZ_LEGEND_LAST = 16430,
};

class CTZDialog : public wxDialog {
 public:
  CTZDialog(wxWindow* parent, const wxString& title);

  // The record to edit; set before the dialog is shown.
  void SetUnit(CClockNode* unit) { m_unit = unit; }

  bool TransferDataToWindow() override;
  void InitDialog() override;
  bool TransferDataFromWindow() override;

 private:
  friend class tesk::TzDialogProbe;  // the tests' way in (dialogs/tz_dialog_probe.h)

  template <class T>
  using Rows = std::array<std::array<T, tesk::kZoneRows>, tesk::kZonePages>;

  void CreateControls();
  int RowZone(int page, int row) const;  // tesk::kNoZone while there is no record
  void HideRow(int page, int row);
  // Shows the page settings as loaded, and lets them be changed only where
  // the unit's set carries them.
  void ShowPageSettings(const tesk::ZoneTable& table);
  // Shows the rows of the active pages, each legend as its calendar box
  // says; `wholeRow` also shows and enables the label and the zone choice.
  void RefreshRows(bool wholeRow);

  void OnPageCount(wxCommandEvent& event);
  void OnPageChanged(wxBookCtrlEvent& event);
  void OnCalendar(wxCommandEvent& event);
  void OnLegendTooLong(wxCommandEvent& event);
  void OnHoldTime(wxCommandEvent& event);

  CClockNode* m_unit = nullptr;  // not owned
  bool m_longForm = true;        // the unit's set carries page settings and all 30 zones
  std::uint8_t m_pageCount = 1;  // follows the page-count choice
  wxComboBox* m_pageCountChoice = nullptr;
  wxSpinCtrl* m_holdTime = nullptr;
  Rows<wxString> m_legends;  // each legend as shown: an unchanged one keeps its bytes
  Rows<int> m_locations{};   // each zone choice as shown: an unchanged one keeps its code
  Rows<wxCheckBox*> m_calendars{};
  Rows<wxStaticText*> m_rowLabels{};
  Rows<wxTextCtrl*> m_legendTexts{};
  Rows<wxComboBox*> m_zoneChoices{};
  wxNotebook* m_notebook = nullptr;
  std::array<wxPanel*, tesk::kZonePages> m_pages{};

  wxDECLARE_CLASS(CTZDialog);
  wxDECLARE_EVENT_TABLE();
};
