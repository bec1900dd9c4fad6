// SPDX-License-Identifier: MIT

#include "dialogs/ntp_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "dialogs/accessible_name.h"
#include "dialogs/address_validator.h"
#include "dialogs/field_size.h"
#include "dialogs/settings_dialog.h"
#include "units/address.h"
#include "units/format.h"

// ----------------------------------------------------------------------------
// CNTPSDialog
// ----------------------------------------------------------------------------

wxIMPLEMENT_CLASS(CNTPSDialog, wxDialog);

// Lets the operator edit four server addresses, each with an enable flag. The caller's values wait
// in m_enabled and m_server until TransferDataToWindow, run by wxWidgets as the dialog is
// initialised, copies them into the controls. Ticking a box then changes only whether its field
// can be edited; the arrays stay as they were until OK runs TransferDataFromWindow, so Cancel
// leaves them untouched. Controls are looked up by id, so the spacing of the ids ties the handler,
// the lookups and the construction together.
wxBEGIN_EVENT_TABLE(CNTPSDialog, wxDialog)
  EVT_CHECKBOX(ID_NTP_ENABLE_1, CNTPSDialog::OnEnableServer)
  EVT_CHECKBOX(ID_NTP_ENABLE_2, CNTPSDialog::OnEnableServer)
  EVT_CHECKBOX(ID_NTP_ENABLE_3, CNTPSDialog::OnEnableServer)
  EVT_CHECKBOX(ID_NTP_ENABLE_4, CNTPSDialog::OnEnableServer)
wxEND_EVENT_TABLE()

CNTPSDialog::CNTPSDialog(wxWindow* parent, wxWindowID WXUNUSED(id), const wxString& caption,
                         const wxPoint& WXUNUSED(pos), const wxSize& WXUNUSED(size),
                         long WXUNUSED(style)) {
  Build(parent, caption);
}

// The order matters: the window must exist before controls can be made its children, and fitting
// uses the sizer that CreateControls installs.
bool CNTPSDialog::Build(wxWindow* parent, const wxString& caption) {
  if (!tesk::CreateSettingsDialog(this, parent, ID_NTP_DIALOG, caption)) return false;
  CreateControls();
  tesk::FitSettingsDialog(this);
  return true;
}

void CNTPSDialog::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* inner = new wxBoxSizer(wxVERTICAL);
  top->Add(inner, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

  inner->Add(new wxStaticText(this, wxID_STATIC, _("Configure NTP Time Servers")), 0, wxALL, 5);
  tesk::AddDialogSpacer(inner);

  const wxSize fieldSize = tesk::FieldSize(this, tesk::kAddressFieldSample);
  for (std::size_t k = 0; k < kServerCount; ++k) {
    const wxString caption = wxString::Format(_("NTP Server %zu"), k + 1);
    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, caption), wxHORIZONTAL);
    inner->Add(box, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    auto* enable = new wxCheckBox(this, EnableId(k), _("Enable"));
    box->Add(enable, 0, wxALL, 5);
    // All four boxes carry the same visible label, so the accessible name adds the number that
    // tells them apart.
    tesk::SetAccessibleName(enable, wxString::Format(_("Enable NTP Server %zu"), k + 1));
    // The constructor has just zeroed the addresses, so every field starts
    // out showing 0.0.0.0.
    m_serverText[k] = tesk::FormatAddress(m_server[k]);
    auto* field = new wxTextCtrl(this, FieldId(k), m_serverText[k], wxDefaultPosition, fieldSize, 0,
                                 CAddressValidator(caption));
    box->Add(field, 0, wxALL | wxALIGN_CENTER, 5);
    tesk::SetAccessibleName(field, wxString::Format(_("NTP Server %zu address"), k + 1));
  }

  tesk::AddDialogSpacer(inner);
  inner->Add(new wxStaticText(this, wxID_STATIC,
                              _("Please note, full DHCP mode will\n override these settings")),
             0, wxALL, 5);
  tesk::AddDialogSpacer(inner);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  inner->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  buttons->Add(new wxButton(this, wxID_OK, _("&OK")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALL | wxALIGN_CENTER_VERTICAL,
               5);
}

// Gives null when no text control has this id. The callers use the result unchecked, so
// CreateControls must have run before them.
wxTextCtrl* CNTPSDialog::Field(std::size_t k) const {
  return wxDynamicCast(FindWindow(FieldId(k)), wxTextCtrl);
}

wxCheckBox* CNTPSDialog::EnableBox(std::size_t k) const {
  return wxDynamicCast(FindWindow(EnableId(k)), wxCheckBox);
}

bool CNTPSDialog::TransferDataToWindow() {
  for (std::size_t k = 0; k < kServerCount; ++k) {
    m_serverText[k] = tesk::FormatAddress(m_server[k]);
    // ChangeValue, unlike SetValue, sends no text event.
    Field(k)->ChangeValue(m_serverText[k]);
    // Setting a box from code raises no checkbox event, so OnEnableServer does not run and the
    // next line must set the field's state itself.
    EnableBox(k)->SetValue(m_enabled[k] != 0);
    Field(k)->Enable(m_enabled[k] != 0);
  }
  return true;
}

bool CNTPSDialog::TransferDataFromWindow() {
  for (std::size_t k = 0; k < kServerCount; ++k) {
    // A disabled server's address is sent too, so its field is read as well.
    m_serverText[k] = Field(k)->GetValue();
    // The flag is reduced to 0 or 1 here: one loaded as 5 ticks the box and reads back as 1.
    m_enabled[k] = EnableBox(k)->GetValue() ? 1 : 0;
    Field(k)->Enable(m_enabled[k] == 1);
    m_server[k] = tesk::ParseAddress(m_serverText[k]);
  }
  return true;
}

void CNTPSDialog::OnEnableServer(wxCommandEvent& event) {
  // Enable ids are two apart, so 14006 - 14002 = 4, halved, gives k = 2, the third server.
  const std::size_t k = static_cast<std::size_t>(event.GetId() - ID_NTP_ENABLE_1) / 2;
  Field(k)->Enable(EnableBox(k)->GetValue());
}
