// Update NTP Servers: the selected unit's four time servers, changed through
// the NTP dialog and sent in one datagram.
#include "dialogs/error_box.h"
#include "dialogs/ntp_dialog.h"
#include "protocol/send_command.h"
#include "protocol/set_network.h"
#include "protocol/set_ntp.h"
#include "ui/main_frame.h"

static_assert(CNTPSDialog::kServerCount == std::tuple_size<tesk::NtpServerSettings>::value,
              "the dialog edits every server the command carries");

void CMainFrame::OnUpdateNtp(wxCommandEvent& WXUNUSED(event)) {
  CClockNode* unit = SelectedUnit("Selection Error, please select unit and try again");
  if (!unit) return;

  // The servers are known only from a status reply; a unit whose software
  // never answered one cannot take this command.
  if (!unit->LastStatus()) {
    ShowErrorBox(this, "Currently selected Clock software does not support this operation");
    return;
  }
  // Every mode above DHCP, 2 and 3 and whatever a later unit may report,
  // takes its servers from the DHCP server.
  if (unit->IpMode() > tesk::kIpModeDhcp) {
    ShowErrorBox(this,
                 "Currently selected unit is set for full DHCP mode.\n\nNTP time servers are "
                 "configured via option 42 on your DHCP server\n\nContact your Network admin / "
                 "IT support team for more information");
    return;
  }

  CNTPSDialog dialog(this, ID_NTP_DIALOG, "Tesk: NTP Servers");
  const tesk::NtpServerSettings current = tesk::NtpServersFromStatus(*unit->LastStatus());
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
  const auto command = tesk::BuildSetNtp(unit->UnitId(), chosen);
  tesk::SendCommand(tesk::MSG_SET_NTP, command, unit->Address());
}
