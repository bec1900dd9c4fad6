// SPDX-License-Identifier: MIT

// The dialog in which the operator edits one unit's host name, IP mode and
// static addresses. It only edits values: the Update Network command fills
// it from the unit's announce and builds the command from what it returns.
#pragma once

#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <cstdint>

enum IpDialogId {
  ID_IP_DIALOG = 12000,
  ID_IP_MODE = 12001,
  ID_IP_HOST_NAME = 12002,
  ID_IP_ADDRESS = 12003,
  ID_IP_SUBNET = 12004,
  ID_IP_GATEWAY = 12005,
};

class CIPDialog : public wxDialog {
 public:
  // The dialog always takes its own id, default position and size, and a
  // fixed, non-resizable frame: only the parent and caption are the caller's.
  CIPDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = wxCAPTION | wxSYSTEM_MENU);

  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  // The values the caller sets before showing and reads after OK. Addresses
  // are network order as held; the IP mode is the mode box position, -1 when
  // no entry is chosen.
  void SetHostName(const wxString& name) { m_hostName = name; }
  void SetAddress(std::uint32_t address) { m_address = address; }
  void SetSubnet(std::uint32_t subnet) { m_subnet = subnet; }
  void SetGateway(std::uint32_t gateway) { m_gateway = gateway; }
  void SetIpMode(std::int32_t mode) { m_ipMode = mode; }
  const wxString& GetHostName() const { return m_hostName; }
  std::uint32_t GetAddress() const { return m_address; }
  std::uint32_t GetSubnet() const { return m_subnet; }
  std::uint32_t GetGateway() const { return m_gateway; }
  std::int32_t GetIpMode() const { return m_ipMode; }

 private:
  bool Build(wxWindow* parent, const wxString& caption);
  void CreateControls();
  // The static addresses are editable only in static mode; a field that is
  // switched off keeps its text.
  void ApplyEnablingRule();

  void OnModeSelected(wxCommandEvent& event);

  wxTextCtrl* m_hostNameField = nullptr;  // 12002, owned by the dialog's window tree
  wxTextCtrl* m_addressField = nullptr;   // 12003
  wxTextCtrl* m_subnetField = nullptr;    // 12004
  wxTextCtrl* m_gatewayField = nullptr;   // 12005
  wxComboBox* m_modeBox = nullptr;        // 12001
  wxString m_hostName;                    // as typed, untrimmed
  wxString m_addressText;                 // working copies of the three fields
  wxString m_subnetText;
  wxString m_gatewayText;
  std::uint32_t m_address = 0;
  std::uint32_t m_subnet = 0;
  std::uint32_t m_gateway = 0;
  std::int32_t m_ipMode = 0;

  wxDECLARE_CLASS(CIPDialog);
  wxDECLARE_EVENT_TABLE();
};
