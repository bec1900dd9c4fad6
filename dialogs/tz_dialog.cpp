// SPDX-License-Identifier: MIT

#include "dialogs/tz_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include <algorithm>
#include <initializer_list>

#include "dialogs/accessible_name.h"
#include "dialogs/error_box.h"
#include "dialogs/settings_dialog.h"
#include "protocol/announce.h"
#include "protocol/zone_rules.h"
#include "units/clock_node.h"
#include "units/zone_catalogue.h"

namespace {

constexpr int kBorder = 5;
constexpr int kGridGap = 5;
constexpr int kGridColumns = 4;

// On the controls a short-form unit's set does not carry.
const char kFixedByUnit[] = wxTRANSLATE(
    "This unit's software keeps this fixed: its zone table has no page count or hold time, "
    "and only 16 zones");

}  // namespace

// ----------------------------------------------------------------------------
// CTZDialog
// ----------------------------------------------------------------------------

wxIMPLEMENT_CLASS(CTZDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(CTZDialog, wxDialog)
  EVT_COMBOBOX(ID_TZ_PAGE_COUNT, CTZDialog::OnPageCount)
  EVT_NOTEBOOK_PAGE_CHANGED(ID_TZ_PAGES, CTZDialog::OnPageChanged)
  EVT_COMMAND_RANGE(ID_TZ_CALENDAR, ID_TZ_CALENDAR_LAST, wxEVT_CHECKBOX, CTZDialog::OnCalendar)
  EVT_COMMAND_RANGE(ID_TZ_LEGEND_FIRST, ID_TZ_LEGEND_LAST, wxEVT_TEXT_MAXLEN,
                    CTZDialog::OnLegendTooLong)
  EVT_COMMAND(ID_TZ_HOLD_TIME, wxEVT_SPINCTRL, CTZDialog::OnHoldTime)
  EVT_COMMAND(ID_TZ_HOLD_TIME, wxEVT_SPIN_UP, CTZDialog::OnHoldTime)
  EVT_COMMAND(ID_TZ_HOLD_TIME, wxEVT_SPIN_DOWN, CTZDialog::OnHoldTime)
  EVT_COMMAND(ID_TZ_HOLD_TIME, wxEVT_TEXT, CTZDialog::OnHoldTime)
wxEND_EVENT_TABLE();
// clang-format on

CTZDialog::CTZDialog(wxWindow* parent, const wxString& title) {
  m_pageCount = 1;
  if (!tesk::CreateSettingsDialog(this, parent, ID_TZ_DIALOG, title)) return;
  CreateControls();
  tesk::FitSettingsDialog(this);
}

void CTZDialog::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* column = new wxBoxSizer(wxVERTICAL);
  top->Add(column, 0, wxALL, kBorder);

  column->Add(new wxStaticText(this, wxID_STATIC, _("Configure Time Zones\n")), 0, wxALL, kBorder);

  auto* group = new wxStaticBoxSizer(wxVERTICAL, this,
                                     _("Select Number of Time Zone Pages and page hold time"));
  column->Add(group, 0, wxEXPAND | wxALL, kBorder);
  wxArrayString pageCounts;
  for (int count = 1; count <= tesk::kZonePages; ++count) {
    pageCounts.Add(wxString::Format(
        wxPLURAL("%d Page of Time Zones", "%d Pages of Time Zones", count), count));
  }
  m_pageCountChoice =
      new wxComboBox(group->GetStaticBox(), ID_TZ_PAGE_COUNT, pageCounts[0], wxDefaultPosition,
                     wxDefaultSize, pageCounts, wxCB_DROPDOWN | wxCB_READONLY);
  group->Add(m_pageCountChoice, 0, wxALL, kBorder);
  tesk::SetAccessibleName(m_pageCountChoice, _("Number of Time Zone Pages"));
  m_holdTime =
      new wxSpinCtrl(group->GetStaticBox(), ID_TZ_HOLD_TIME, wxEmptyString, wxDefaultPosition,
                     wxDefaultSize, wxSP_ARROW_KEYS | wxALIGN_RIGHT, tesk::zones::kMinHoldTime,
                     tesk::zones::kMaxHoldTime, tesk::zones::kDefaultHoldTime);
  group->Add(m_holdTime, 0, wxALL, kBorder);
  tesk::SetAccessibleName(m_holdTime, _("Page hold time"));

  // Information only: the display decides what it can show.
  column->Add(new wxStaticText(this, wxID_STATIC,
                               _("Each location legend can support up to 10 ASCII characters\n"
                                 "'A' - 'Z', 'a' - 'z', '0' - '9', '_', '-'")),
              0, wxALL, kBorder);

  m_notebook = new wxNotebook(this, ID_TZ_PAGES);
  column->Add(m_notebook, 0, wxEXPAND | wxALL, kBorder);
  wxArrayString catalogue = tesk::BuildZoneCatalogue();
  for (wxString& label : catalogue) label = wxGetTranslation(label);
  for (int p = 0; p < tesk::kZonePages; ++p) {
    auto* page = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxNO_BORDER);
    m_pages[p] = page;
    auto* grid = new wxFlexGridSizer(tesk::kZoneRows, kGridColumns, kGridGap, kGridGap);
    page->SetSizer(grid);
    for (int r = 0; r < tesk::kZoneRows; ++r) {
      // Every row starts disabled; the first transfer brings the active
      // pages to life.
      auto* label = new wxStaticText(page, ID_TZ_ROW_LABEL + r, wxString::Format("%d", r + 1));
      auto* calendar = new wxCheckBox(page, ID_TZ_CALENDAR + r, _("Calendar"));
      auto* legend = new wxTextCtrl(page, ID_TZ_LEGEND);
      legend->SetMaxLength(tesk::kMaxLegendLength);
      auto* zone = new wxComboBox(page, ID_TZ_ZONE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  catalogue, wxCB_DROPDOWN | wxCB_READONLY);
      tesk::SetAccessibleName(calendar, wxString::Format(_("Zone %d calendar"), r + 1));
      tesk::SetAccessibleName(legend, wxString::Format(_("Zone %d legend"), r + 1));
      tesk::SetAccessibleName(zone, wxString::Format(_("Zone %d location"), r + 1));
      for (wxWindow* cell : std::initializer_list<wxWindow*>{label, calendar, legend, zone}) {
        cell->Disable();
        grid->Add(cell, 0, wxALIGN_CENTER | wxALL, kBorder);
      }
      m_rowLabels[p][r] = label;
      m_calendars[p][r] = calendar;
      m_legendTexts[p][r] = legend;
      m_zoneChoices[p][r] = zone;
    }
    m_notebook->AddPage(page, wxString::Format(_("Page %d"), p + 1), p == 0);
  }

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
  buttons->Add(new wxButton(this, wxID_OK, _("&OK")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
               kBorder);
}

int CTZDialog::RowZone(int page, int row) const {
  if (!m_unit) return tesk::kNoZone;
  return tesk::ZoneForRow(m_unit->Zones().zonesPerPageCode, page, row);
}

void CTZDialog::HideRow(int page, int row) {
  m_rowLabels[page][row]->Hide();
  m_calendars[page][row]->Hide();
  m_legendTexts[page][row]->Hide();
  m_zoneChoices[page][row]->Hide();
}

void CTZDialog::RefreshRows(bool wholeRow) {
  if (!m_unit) return;
  for (int p = 0; p < tesk::kZonePages; ++p) {
    for (int r = 0; r < tesk::kZoneRows; ++r) {
      const int zone = RowZone(p, r);
      if (zone == tesk::kNoZone) {
        HideRow(p, r);
        continue;
      }
      // Rows of pages beyond the count keep whatever state they had.
      if (p >= m_pageCount) continue;
      // A zone the unit's set does not carry is shown as loaded, and cannot
      // be edited: an edit there would be dropped without a word.
      const bool sent = tesk::ZoneIsSent(m_longForm, zone);
      if (wholeRow) {
        m_rowLabels[p][r]->Show();
        m_rowLabels[p][r]->Enable(sent);
        m_calendars[p][r]->Show();
        m_zoneChoices[p][r]->Show();
        m_zoneChoices[p][r]->Enable(sent);
        if (!sent) {
          for (wxWindow* cell :
               std::initializer_list<wxWindow*>{m_rowLabels[p][r], m_calendars[p][r],
                                                m_legendTexts[p][r], m_zoneChoices[p][r]}) {
            cell->SetToolTip(wxGetTranslation(kFixedByUnit));
          }
        }
      }
      m_calendars[p][r]->Enable(sent);
      // While the calendar option is on, the zone's legend is not edited.
      const bool legend = !m_calendars[p][r]->GetValue();
      m_legendTexts[p][r]->Enable(legend && sent);
      m_legendTexts[p][r]->Show(legend);
    }
    m_pages[p]->Layout();
  }
}

void CTZDialog::ShowPageSettings(const tesk::ZoneTable& table) {
  m_holdTime->SetValue(table.holdTime);
  if (m_longForm) {
    // The record holds 1 to 3; anything else would select no entry.
    m_pageCount =
        std::clamp(table.pageCount, tesk::zones::kMinPageCount, tesk::zones::kMaxPageCount);
    m_pageCountChoice->SetSelection(m_pageCount - 1);
    if (m_pageCount == 1) m_holdTime->Disable();
    return;
  }
  // The short table has no page settings: the pages shown are those that
  // hold the zones it carries, and neither setting can be changed.
  m_pageCount = tesk::ShortFormPages(table.zonesPerPageCode);
  m_pageCountChoice->SetSelection(m_pageCount - 1);
  m_pageCountChoice->Disable();
  m_holdTime->Disable();
  m_pageCountChoice->SetToolTip(wxGetTranslation(kFixedByUnit));
  m_holdTime->SetToolTip(wxGetTranslation(kFixedByUnit));
}

bool CTZDialog::TransferDataToWindow() {
  if (!m_unit) return true;
  const tesk::ZoneTable& table = m_unit->Zones();
  m_longForm = tesk::UsesLongZoneForm(m_unit->SoftwareVersion());
  ShowPageSettings(table);

  for (int p = 0; p < tesk::kZonePages; ++p) {
    for (int r = 0; r < tesk::kZoneRows; ++r) {
      const int z = RowZone(p, r);
      if (z == tesk::kNoZone) continue;
      m_calendars[p][r]->SetValue(tesk::IsCalendar(table.flags[z]));
      m_legends[p][r] = tesk::LegendText(table, z);
      m_legendTexts[p][r]->ChangeValue(m_legends[p][r]);
      m_locations[p][r] = tesk::ChoiceForLocation(table.location[z]);
      m_zoneChoices[p][r]->SetSelection(m_locations[p][r]);
    }
  }
  RefreshRows(true);
  return true;
}

bool CTZDialog::TransferDataFromWindow() {
  if (!m_unit) return true;
  tesk::ZoneTable& table = m_unit->Zones();

  // A short-form set carries no page settings: the record keeps its own.
  if (m_longForm) {
    table.pageCount = tesk::PageCountFromChoice(m_pageCountChoice->GetSelection());
    table.holdTime = static_cast<std::uint8_t>(m_holdTime->GetValue());
  }

  // Pages beyond the count are not read: their zones keep what the unit sent,
  // whatever was typed there.
  const int pages = m_longForm ? table.pageCount : m_pageCount;
  for (int p = 0; p < pages; ++p) {
    for (int r = 0; r < tesk::kZoneRows; ++r) {
      const int z = RowZone(p, r);
      if (!tesk::ZoneIsSent(m_longForm, z)) continue;
      table.flags[z] = tesk::WithCalendar(table.flags[z], m_calendars[p][r]->GetValue());
      // A legend the operator left alone keeps its bytes exactly, whatever
      // the locale makes of them.
      const wxString legend = m_legendTexts[p][r]->GetValue();
      if (legend != m_legends[p][r]) tesk::StoreLegend(table, z, legend);
      // So does a zone choice: a code the catalogue does not know (a newer
      // unit's zone) shows no entry, and would come back as 255.
      const int choice = m_zoneChoices[p][r]->GetSelection();
      if (choice != m_locations[p][r]) table.location[z] = tesk::LocationFromChoice(choice);
    }
  }
  return true;
}

void CTZDialog::InitDialog() {
  wxDialog::InitDialog();
  // The controls the toolkit would give the focus to may just have been
  // disabled (a short-form unit's page settings): without a focus, not
  // even Escape reaches the dialog.
  if (wxWindow* first = tesk::FirstFocusableControl(this)) first->SetFocus();
}

void CTZDialog::OnPageCount(wxCommandEvent& WXUNUSED(event)) {
  m_pageCount = tesk::PageCountFromChoice(m_pageCountChoice->GetSelection());
  m_holdTime->Enable(m_pageCount != 1);
  // The page on display stays, even beyond the new count: OK ignores it.
  RefreshRows(true);
}

void CTZDialog::OnPageChanged(wxBookCtrlEvent& event) {
  if (!m_unit) return;  // pages are added while the dialog is built
  if (event.GetSelection() < m_pageCount) return;
  m_notebook->ChangeSelection(0);
  tesk::ShowErrorBox(this, _("Error: Page selection Not valid.\nAdd more pages before selecting."));
}

void CTZDialog::OnCalendar(wxCommandEvent& WXUNUSED(event)) { RefreshRows(false); }

void CTZDialog::OnLegendTooLong(wxCommandEvent& WXUNUSED(event)) {
  tesk::ShowErrorBox(this, _("Error: You can enter a Maximum of 10 Characters."));
}

void CTZDialog::OnHoldTime(wxCommandEvent& WXUNUSED(event)) {
  // The hold time is read only on OK; its events stop here.
}
