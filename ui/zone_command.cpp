// The zone table exchange of a world time zone display: the request, the
// reply that opens the time zone dialog, and the set that the dialog's OK
// sends back in the form the unit's software speaks.
#include <array>

#include "dialogs/error_box.h"
#include "dialogs/tz_dialog.h"
#include "protocol/announce.h"
#include "protocol/messages.h"
#include "protocol/send_command.h"
#include "protocol/unit_event.h"
#include "ui/main_frame.h"

namespace {

const char kNoUnitMessage[] =
    "Error: No unit selected\n\nScan for and select a unit first before updating time zones";
const char kNotZoneDisplayMessage[] =
    "This device is not a World Time Zone dsiplay or requires a software update";
const char kWrongFormMessage[] =
    "Error: The zone table received does not match the unit's software version.\n\n"
    "The table was discarded.";
const char kDialogTitle[] = "Tesk: Change Time Zone settings";

void SendZoneTable(const CClockNode& unit, bool longForm) {
  if (longForm) {
    std::array<std::uint8_t, tesk::kZoneTableLongSize> set;
    tesk::WriteCommandHeader(set.data(), set.size(), tesk::MSG_SET_ZONES_LONG, unit.UnitId());
    unit.WriteLongZoneTable(set.data());
    tesk::SendCommand(tesk::MSG_SET_ZONES_LONG, set, unit.Address());
  } else {
    std::array<std::uint8_t, tesk::kZoneTableSize> set;
    tesk::WriteCommandHeader(set.data(), set.size(), tesk::MSG_SET_ZONES, unit.UnitId());
    unit.WriteShortZoneTable(set.data());
    tesk::SendCommand(tesk::MSG_SET_ZONES, set, unit.Address());
  }
}

}  // namespace

void CMainFrame::OnUpdateZones(wxCommandEvent& WXUNUSED(event)) {
  CClockNode* unit = SelectedUnit(kNoUnitMessage);
  if (!unit) return;
  if (!tesk::IsZoneDisplay(unit->DeviceType())) {
    ShowErrorBox(this, kNotZoneDisplayMessage);
    return;
  }
  const std::uint16_t type = tesk::UsesLongZoneForm(unit->SoftwareVersion())
                                 ? tesk::MSG_GET_ZONES_LONG
                                 : tesk::MSG_GET_ZONES;
  const auto request = tesk::BuildShortCommand(type, unit->UnitId());
  tesk::SendCommand(type, request, unit->Address());
  // The table arrives later, as a listener event.
}

void CMainFrame::OnZoneTable(wxCommandEvent& event) {
  // Taken first, so that every way out of here releases the table.
  tesk::Block table = tesk::TakeUnitData(event);
  CClockNode* unit = UnitForReply();
  if (!unit) return;

  // The reply names no unit: it belongs to the selection, and the form is the
  // one that unit's software speaks, whichever event brought it.
  const bool longForm = tesk::UsesLongZoneForm(unit->SoftwareVersion());
  const bool loaded = longForm ? unit->SetLongZoneBlock(std::move(table))
                               : unit->SetShortZoneBlock(std::move(table));
  if (!loaded) {
    ShowErrorBox(this, kWrongFormMessage);
    return;
  }

  CTZDialog dialog(this, kDialogTitle);
  dialog.SetUnit(unit);
  if (dialog.ShowModal() != wxID_OK) return;
  SendZoneTable(*unit, longForm);
}
