// Reboot and firmware-update mode: one short command each, no question
// asked and nothing shown on success.
#include <cstdint>

#include "protocol/messages.h"
#include "protocol/send_command.h"
#include "ui/main_frame.h"

namespace {

const char kRebootWithoutSelection[] =
    "Error: No unit seleced\n\nScan for and select a unit first before rebooting";
const char kFwUpdateWithoutSelection[] =
    "Error: No unit seleced\n\nScan for and select a unit first before fwupdating";

void SendShortCommand(const CClockNode& unit, std::uint16_t type) {
  const auto command = tesk::BuildShortCommand(type, unit.UnitId());
  // A unit that reported no address of its own is reached by broadcast.
  tesk::SendCommand(type, command, unit.Address());
}

}  // namespace

void CMainFrame::OnReboot(wxCommandEvent& WXUNUSED(event)) {
  if (CClockNode* unit = SelectedUnit(kRebootWithoutSelection)) {
    SendShortCommand(*unit, tesk::MSG_REBOOT);
  }
}

void CMainFrame::OnFwUpdate(wxCommandEvent& WXUNUSED(event)) {
  if (CClockNode* unit = SelectedUnit(kFwUpdateWithoutSelection)) {
    SendShortCommand(*unit, tesk::MSG_FIRMWARE_MODE);
  }
}
