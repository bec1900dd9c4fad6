// Update Network: the selected unit's host name, IP mode and static
// addresses, changed through the network dialog and sent in one datagram.
#include "dialogs/ip_dialog.h"
#include "protocol/send_command.h"
#include "protocol/set_network.h"
#include "ui/main_frame.h"

void CMainFrame::OnUpdateNetwork(wxCommandEvent& WXUNUSED(event)) {
  CClockNode* unit = SelectedUnit(
      "Error: No unit seleced\n\nScan for and select a unit first before trying to change the IP "
      "address");
  if (!unit) return;

  // Filled from the announce as received, not from the display texts.
  const tesk::NetworkSettings current = tesk::NetworkSettingsFromAnnounce(unit->Announce());
  CIPDialog dialog(this, ID_IP_DIALOG, "Tesk: Change Network settings");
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
  const auto command = tesk::BuildSetNetwork(unit->UnitId(), chosen);
  // The unit is told at the address it announced, which the command may be
  // about to change.
  tesk::SendCommand(tesk::MSG_SET_NETWORK, command, unit->Address());
}
