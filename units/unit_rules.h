// SPDX-License-Identifier: MIT

// What may be sent to one unit and what it starts from, decided from what
// the unit said of itself: its decoded announce, its latest status reply if
// it answered one, and the zone values to set. The window and teskctl both
// build every command here, so that for the same unit and the same choices
// they put the same bytes on the wire; neither a window nor a record of the
// fleet is needed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/announce.h"
#include "protocol/set_network.h"
#include "protocol/set_ntp.h"
#include "protocol/status_reply.h"
#include "protocol/zone_table.h"

namespace tesk {

// One datagram to send to one unit, exactly as it goes on the wire.
struct UnitCommand {
  std::uint16_t type = 0;           // the message type, as in bytes 0-1
  std::vector<std::uint8_t> bytes;  // the whole datagram
  std::uint32_t address = 0;        // the unit's own address as held; 0 when it reported none
};

// The commands that act on one unit.
enum class UnitAction { kUpdateNetwork, kUpdateNtp, kUpdateZones, kReboot, kFirmwareMode };

// Units report full DHCP, in which the DHCP server hands out the NTP
// servers too, as either of two codes.
constexpr std::int32_t kIpModeFullDhcpOther = 3;
constexpr bool IsFullDhcpMode(std::int32_t ipMode) {
  return ipMode == kIpModeFullDhcp || ipMode == kIpModeFullDhcpOther;
}

// The text of the box that refuses `action` for this unit, or null when it
// can take it: NTP servers need a status reply, and a unit in any mode above
// DHCP takes them from the DHCP server; zones need a time zone display.
const char* UnfitFor(UnitAction action, const AnnounceInfo& announce,
                     const std::optional<StatusInfo>& status);

// What the dialogs and teskctl start from: the settings the announce
// reports, and the servers of the status reply (none without one).
NetworkSettings CurrentNetwork(const AnnounceInfo& announce);
NtpServerSettings CurrentNtpServers(const std::optional<StatusInfo>& status);

// Each command for the unit, to its announced address. The zone request and
// set are in the form the unit's software speaks.
UnitCommand StatusRequestFor(const AnnounceInfo& announce);
UnitCommand ZoneRequestFor(const AnnounceInfo& announce);
UnitCommand SetZonesFor(const AnnounceInfo& announce, const ZoneTable& table);
// The unit is told at the address it announced, which the command may be
// about to change.
UnitCommand SetNetworkFor(const AnnounceInfo& announce, const NetworkSettings& settings);
UnitCommand SetNtpFor(const AnnounceInfo& announce, const NtpServerSettings& servers);
UnitCommand RebootFor(const AnnounceInfo& announce);
UnitCommand FirmwareModeFor(const AnnounceInfo& announce);

}  // namespace tesk
