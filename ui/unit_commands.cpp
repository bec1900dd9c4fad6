// SPDX-License-Identifier: MIT

// The commands on the selected unit: Update Network, Update NTP Servers, the
// zone table exchange, Reboot and Fw Update. Each asks the fleet which unit
// it acts on and the unit rules what to send; the dialogs in between are the
// operator's.
#include <wx/translation.h>

#include <tuple>

#include "dialogs/error_box.h"
#include "dialogs/ip_dialog.h"
#include "dialogs/ntp_dialog.h"
#include "dialogs/tz_dialog.h"
#include "protocol/unit_event.h"
#include "ui/main_frame.h"
#include "ui/send_unit_command.h"
#include "units/unit_rules.h"

static_assert(CNTPSDialog::kServerCount == std::tuple_size<tesk::NtpServerSettings>::value,
              "the dialog edits every server the command carries");

namespace {

const char kNetworkDialogTitle[] = wxTRANSLATE("Tesk: Change Network settings");
const char kNtpDialogTitle[] = wxTRANSLATE("Tesk: NTP Servers");
const char kZoneDialogTitle[] = wxTRANSLATE("Tesk: Change Time Zone settings");

}  // namespace

void CMainFrame::OnUpdateNetwork(wxCommandEvent& WXUNUSED(event)) {
  CClockNode* unit = ChooseFor(tesk::UnitAction::kUpdateNetwork);
  if (!unit) return;

  const tesk::NetworkSettings current = tesk::CurrentNetwork(unit->Announce());
  CIPDialog dialog(this, ID_IP_DIALOG, wxGetTranslation(kNetworkDialogTitle));
  dialog.SetAddress(current.address);
  dialog.SetSubnet(current.subnet);
  dialog.SetGateway(current.gateway);
  dialog.SetIpMode(current.ipMode);
  dialog.SetHostName(current.hostName);
  if (dialog.ShowModal() != wxID_OK) return;

  tesk::NetworkSettings chosen;
  chosen.hostName = dialog.GetHostName();
  chosen.ipMode = dialog.GetIpMode();
  chosen.address = dialog.GetAddress();
  chosen.subnet = dialog.GetSubnet();
  chosen.gateway = dialog.GetGateway();
  tesk::SendUnitCommand(tesk::SetNetworkFor(unit->Announce(), chosen));
}

void CMainFrame::OnUpdateNtp(wxCommandEvent& WXUNUSED(event)) {
  CClockNode* unit = ChooseFor(tesk::UnitAction::kUpdateNtp);
  if (!unit) return;

  CNTPSDialog dialog(this, ID_NTP_DIALOG, wxGetTranslation(kNtpDialogTitle));
  const tesk::NtpServerSettings current = tesk::CurrentNtpServers(unit->LastStatus());
  for (std::size_t k = 0; k < current.size(); ++k) {
    dialog.SetEnabled(k, current[k].enabled);
    dialog.SetServer(k, current[k].address);
  }
  if (dialog.ShowModal() != wxID_OK) return;

  tesk::NtpServerSettings chosen;
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    chosen[k].enabled = dialog.GetEnabled(k);
    chosen[k].address = dialog.GetServer(k);
  }
  tesk::SendUnitCommand(tesk::SetNtpFor(unit->Announce(), chosen));
}

void CMainFrame::OnUpdateZones(wxCommandEvent& WXUNUSED(event)) {
  if (CClockNode* unit = ChooseFor(tesk::UnitAction::kUpdateZones)) {
    // The table arrives later, as a listener event.
    tesk::SendUnitCommand(tesk::ZoneRequestFor(unit->Announce()));
  }
}

void CMainFrame::OnZoneTable(wxCommandEvent& event) {
  const std::uint32_t source = tesk::UnitDataSource(event);
  CClockNode* unit = Chosen(m_fleet.TakeZoneTable(tesk::TakeUnitData(event), source,
                                                  SelectedCount(), FirstSelectedRow()));
  if (!unit) return;

  CTZDialog dialog(this, wxGetTranslation(kZoneDialogTitle));
  dialog.SetUnit(unit);
  if (dialog.ShowModal() != wxID_OK) return;
  tesk::SendUnitCommand(tesk::SetZonesFor(unit->Announce(), unit->Zones()));
}

void CMainFrame::OnReboot(wxCommandEvent& WXUNUSED(event)) {
  if (CClockNode* unit = ChooseFor(tesk::UnitAction::kReboot)) {
    tesk::SendUnitCommand(tesk::RebootFor(unit->Announce()));
  }
}

void CMainFrame::OnFwUpdate(wxCommandEvent& WXUNUSED(event)) {
  if (CClockNode* unit = ChooseFor(tesk::UnitAction::kFirmwareMode)) {
    tesk::SendUnitCommand(tesk::FirmwareModeFor(unit->Announce()));
  }
}
