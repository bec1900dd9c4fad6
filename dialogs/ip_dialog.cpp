// SPDX-License-Identifier: MIT

#include "dialogs/ip_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/translation.h>
#include <wx/valtext.h>

#include "dialogs/accessible_name.h"
#include "dialogs/address_validator.h"
#include "dialogs/field_size.h"
#include "dialogs/settings_dialog.h"
#include "protocol/set_network.h"
#include "units/address.h"
#include "units/format.h"

namespace {

// Mode box entries, in the order of the IP mode values the unit takes.
const char* const kModeNames[] = {wxTRANSLATE("Static IP"), "DHCP", wxTRANSLATE("Full DHCP")};
constexpr int kModeCount = static_cast<int>(sizeof kModeNames / sizeof kModeNames[0]);

// A host name field as wide as the longest name a unit keeps.
const wxString kHostNameSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

}  // namespace

// ----------------------------------------------------------------------------
// CIPDialog
// ----------------------------------------------------------------------------

wxIMPLEMENT_CLASS(CIPDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CIPDialog, wxDialog)
  EVT_COMBOBOX(ID_IP_MODE, CIPDialog::OnModeSelected)
wxEND_EVENT_TABLE()

CIPDialog::CIPDialog(wxWindow* parent, wxWindowID WXUNUSED(id), const wxString& caption,
                     const wxPoint& WXUNUSED(pos), const wxSize& WXUNUSED(size),
                     long WXUNUSED(style)) {
  Build(parent, caption);
}

bool CIPDialog::Build(wxWindow* parent, const wxString& caption) {
  if (!tesk::CreateSettingsDialog(this, parent, ID_IP_DIALOG, caption)) return false;
  CreateControls();
  tesk::FitSettingsDialog(this);
  return true;
}

void CIPDialog::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* inner = new wxBoxSizer(wxVERTICAL);
  top->Add(inner, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);

  inner->Add(new wxStaticText(this, wxID_STATIC,
                              _("Please select Network configuration \nfor clock unit.")),
             0, wxALL, 5);
  tesk::AddDialogSpacer(inner);

  auto* hostBox = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Host Name")), wxVERTICAL);
  inner->Add(hostBox, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  m_hostNameField =
      new wxTextCtrl(this, ID_IP_HOST_NAME, wxEmptyString, wxDefaultPosition,
                     tesk::FieldSize(this, kHostNameSample), 0, wxTextValidator(wxFILTER_ASCII));
  m_hostNameField->SetToolTip(_("Hostname, up to 32 characters\n"));
  hostBox->Add(m_hostNameField, 0, wxALL, 10);
  tesk::SetAccessibleName(m_hostNameField, hostBox->GetStaticBox()->GetLabel());
  tesk::AddDialogSpacer(inner);

  auto* modeLabel = new wxStaticText(this, wxID_STATIC, _("IP Mode"));
  inner->Add(modeLabel, 0, wxALL | wxALIGN_CENTER, 0);
  wxArrayString modeNames;
  for (const char* name : kModeNames) modeNames.Add(wxGetTranslation(name));
  m_modeBox = new wxComboBox(this, ID_IP_MODE, _("Static"), wxDefaultPosition, wxDefaultSize,
                             modeNames, wxCB_DROPDOWN);
  tesk::SetAccessibleName(m_modeBox, modeLabel->GetLabel());
  inner->Add(m_modeBox, 0, wxALL | wxALIGN_CENTER, 0);
  tesk::AddDialogSpacer(inner);

  auto* staticBox =
      new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Static IP Settings")), wxVERTICAL);
  inner->Add(staticBox, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  const wxSize addressSize = tesk::FieldSize(this, tesk::kAddressFieldSample);
  auto addField = [&](const wxString& caption, int id) {
    staticBox->Add(new wxStaticText(this, wxID_STATIC, caption), 0, wxALL, 2);
    auto* field = new wxTextCtrl(this, id, "000.000.000.000", wxDefaultPosition, addressSize, 0,
                                 CAddressValidator(caption));
    staticBox->Add(field, 0, wxALL | wxALIGN_CENTER, 10);
    tesk::SetAccessibleName(field, caption);
    return field;
  };
  m_addressField = addField(_("IP Address"), ID_IP_ADDRESS);
  m_addressField->SetToolTip(
      _("Four [0-255] decimal numbers separated by periods\nFormat: A.B.C.D\nEx.: 10.1.0.100"));
  m_subnetField = addField(_("Subnet"), ID_IP_SUBNET);
  m_gatewayField = addField(_("Gateway"), ID_IP_GATEWAY);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  inner->Add(buttons, 0, wxALIGN_CENTER, 0);
  buttons->Add(new wxButton(this, wxID_OK, _("&OK")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALL | wxALIGN_CENTER_VERTICAL,
               5);
}

void CIPDialog::ApplyEnablingRule() {
  const bool isStatic = m_ipMode == tesk::kIpModeStatic;
  m_addressField->Enable(isStatic);
  m_subnetField->Enable(isStatic);
  m_gatewayField->Enable(isStatic);
}

bool CIPDialog::TransferDataToWindow() {
  m_hostNameField->ChangeValue(m_hostName);
  m_addressText = tesk::FormatAddress(m_address);
  m_subnetText = tesk::FormatAddress(m_subnet);
  m_gatewayText = tesk::FormatAddress(m_gateway);
  if (m_ipMode >= 0 && m_ipMode < kModeCount) {
    m_modeBox->SetSelection(m_ipMode);
  } else {
    // A mode the box does not offer is shown as no mode at all, not as the
    // "Static" placeholder, which would look like a choice.
    m_modeBox->SetSelection(wxNOT_FOUND);
    m_modeBox->ChangeValue(wxEmptyString);
  }
  m_addressField->ChangeValue(m_addressText);
  m_subnetField->ChangeValue(m_subnetText);
  m_gatewayField->ChangeValue(m_gatewayText);
  ApplyEnablingRule();
  return true;
}

bool CIPDialog::TransferDataFromWindow() {
  m_hostName = m_hostNameField->GetValue();
  m_addressText = m_addressField->GetValue();
  m_subnetText = m_subnetField->GetValue();
  m_gatewayText = m_gatewayField->GetValue();
  m_ipMode = m_modeBox->GetSelection();
  ApplyEnablingRule();
  m_address = tesk::ParseAddress(m_addressText);
  m_subnet = tesk::ParseAddress(m_subnetText);
  m_gateway = tesk::ParseAddress(m_gatewayText);
  return true;
}

void CIPDialog::OnModeSelected(wxCommandEvent& WXUNUSED(event)) {
  m_ipMode = m_modeBox->GetSelection();
  ApplyEnablingRule();
}
