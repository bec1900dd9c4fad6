// SPDX-License-Identifier: MIT

// The dialog in which the operator edits one unit's four NTP servers: an
// address and an enable box each. The Update NTP Servers command fills it
// from the unit's status reply and builds the command from what it returns.
#pragma once

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <array>
#include <cstddef>
#include <cstdint>

// Server k (0-3) has its enable box at 14002 + 2k and its field just before.
enum NtpDialogId {
  ID_NTP_DIALOG = 14000,
  ID_NTP_SERVER_1 = 14001,
  ID_NTP_ENABLE_1 = 14002,
  ID_NTP_SERVER_2 = 14003,
  ID_NTP_ENABLE_2 = 14004,
  ID_NTP_SERVER_3 = 14005,
  ID_NTP_ENABLE_3 = 14006,
  ID_NTP_SERVER_4 = 14007,
  ID_NTP_ENABLE_4 = 14008,
};

class CNTPSDialog : public wxDialog {
 public:
  static constexpr std::size_t kServerCount = 4;

  // As with the network dialog, only the parent and caption are the caller's.
  CNTPSDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxCAPTION | wxSYSTEM_MENU);

  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  // Server k, 0-3. A flag is on when not 0, and reads back as 0 or 1 after
  // OK; an address is network order as held.
  void SetEnabled(std::size_t k, std::int32_t enabled) { m_enabled.at(k) = enabled; }
  void SetServer(std::size_t k, std::uint32_t address) { m_server.at(k) = address; }
  std::int32_t GetEnabled(std::size_t k) const { return m_enabled.at(k); }
  std::uint32_t GetServer(std::size_t k) const { return m_server.at(k); }

  static int FieldId(std::size_t k) { return ID_NTP_SERVER_1 + 2 * static_cast<int>(k); }
  static int EnableId(std::size_t k) { return ID_NTP_ENABLE_1 + 2 * static_cast<int>(k); }

 private:
  bool Build(wxWindow* parent, const wxString& caption);
  void CreateControls();
  // The controls are found by id whenever they are needed; the dialog keeps
  // no pointers to them.
  wxTextCtrl* Field(std::size_t k) const;
  wxCheckBox* EnableBox(std::size_t k) const;

  void OnEnableServer(wxCommandEvent& event);

  std::array<wxString, kServerCount> m_serverText;  // working copies of the fields
  std::array<std::int32_t, kServerCount> m_enabled{};
  std::array<std::uint32_t, kServerCount> m_server{};

  wxDECLARE_CLASS(CNTPSDialog);
  wxDECLARE_EVENT_TABLE();
};
