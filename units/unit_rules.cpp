// SPDX-License-Identifier: MIT

#include "units/unit_rules.h"

#include <wx/translation.h>

#include "protocol/messages.h"
#include "protocol/set_zones.h"
#include "protocol/zone_rules.h"

namespace tesk {
namespace {

const char kNtpWithoutStatus[] =
    wxTRANSLATE("Currently selected Clock software does not support this operation");
const char kNtpFromDhcp[] = wxTRANSLATE(
    "Currently selected unit is set for full DHCP mode.\n\nNTP time servers are configured via "
    "option 42 on your DHCP server\n\nContact your Network admin / IT support team for more "
    "information");
const char kNotZoneDisplay[] =
    wxTRANSLATE("This device is not a World Time Zone dsiplay or requires a software update");

template <class Bytes>
UnitCommand CommandOf(std::uint16_t type, const Bytes& bytes, const AnnounceInfo& announce) {
  return UnitCommand{type, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), announce.address};
}

UnitCommand ShortCommandFor(std::uint16_t type, const AnnounceInfo& announce) {
  return CommandOf(type, BuildShortCommand(type, announce.unitId), announce);
}

}  // namespace

const char* UnfitFor(UnitAction action, const AnnounceInfo& announce,
                     const std::optional<StatusInfo>& status) {
  switch (action) {
    case UnitAction::kUpdateNtp:
      // The servers are known only from a status reply; a unit whose
      // software never answered one cannot take this command. Every mode
      // above DHCP, 2 and 3 and whatever a later unit may report, takes its
      // servers from the DHCP server.
      if (!status) return kNtpWithoutStatus;
      if (announce.ipMode > kIpModeDhcp) return kNtpFromDhcp;
      return nullptr;
    case UnitAction::kUpdateZones:
      return IsZoneDisplay(announce.deviceType) ? nullptr : kNotZoneDisplay;
    case UnitAction::kUpdateNetwork:
    case UnitAction::kReboot:
    case UnitAction::kFirmwareMode:
      return nullptr;
  }
  return nullptr;
}

NetworkSettings CurrentNetwork(const AnnounceInfo& announce) {
  // From the announce as received, not from the display texts.
  return NetworkSettingsFromAnnounce(announce);
}

NtpServerSettings CurrentNtpServers(const std::optional<StatusInfo>& status) {
  if (!status) return {};
  return NtpServersFromStatus(*status);
}

UnitCommand StatusRequestFor(const AnnounceInfo& announce) {
  return ShortCommandFor(MSG_GET_STATUS, announce);
}

UnitCommand ZoneRequestFor(const AnnounceInfo& announce) {
  return ShortCommandFor(ZoneRequestType(UsesLongZoneForm(announce.softwareVersion)), announce);
}

UnitCommand SetZonesFor(const AnnounceInfo& announce, const ZoneTable& table) {
  const bool longForm = UsesLongZoneForm(announce.softwareVersion);
  return CommandOf(SetZonesType(longForm), BuildSetZones(announce.unitId, table, longForm),
                   announce);
}

UnitCommand SetNetworkFor(const AnnounceInfo& announce, const NetworkSettings& settings) {
  return CommandOf(MSG_SET_NETWORK, BuildSetNetwork(announce.unitId, settings), announce);
}

UnitCommand SetNtpFor(const AnnounceInfo& announce, const NtpServerSettings& servers) {
  return CommandOf(MSG_SET_NTP, BuildSetNtp(announce.unitId, servers), announce);
}

UnitCommand RebootFor(const AnnounceInfo& announce) {
  return ShortCommandFor(MSG_REBOOT, announce);
}

UnitCommand FirmwareModeFor(const AnnounceInfo& announce) {
  return ShortCommandFor(MSG_FIRMWARE_MODE, announce);
}

}  // namespace tesk
