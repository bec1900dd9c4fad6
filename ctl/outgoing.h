// SPDX-License-Identifier: MIT

// The commands teskctl sends to units. They are built by the unit rules
// (units/unit_rules.h) from the unit's decoded announce and status reply, as
// the window builds its own, and sent through the send routine the message
// catalogue gives their type, so that for the same unit and the same choices
// teskctl and the window put the same bytes on the wire.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ctl/found_unit.h"
#include "protocol/set_network.h"
#include "protocol/set_ntp.h"
#include "protocol/zone_table.h"
#include "units/unit_rules.h"

namespace tesk::ctl {

// What the operator asked of set-network; what is not given keeps what the
// unit announced, as the network dialog pre-fills it.
struct NetworkChoice {
  std::optional<std::string> hostName;  // UTF-8, as typed
  std::optional<std::int32_t> ipMode;
  std::optional<std::uint32_t> address;
  std::optional<std::uint32_t> subnet;
  std::optional<std::uint32_t> gateway;
};

// The settings the dialog would send for these choices. The dialog offers
// three modes; a unit announcing any other is sent "no mode chosen" (-1)
// unless a mode is given, exactly as the dialog's OK sends it. Sets `error`
// (and the result is not to be sent) when the unit's announced host name
// would have to be kept but the dialog could not send it: a name that is
// not ASCII fails the dialog's check too.
NetworkSettings ChosenNetwork(const FoundUnit& unit, const NetworkChoice& choice,
                              std::string* error);

// One server of set-ntp: "off", or an address that turns it on. A server
// turned off keeps the address the unit holds, as unchecking the dialog's
// box keeps the field, unless `offAtAddress` says it is set to `address`:
// a restore puts back every value a backup saved, and a server that is off
// still holds an address, which the dialog shows and sends again once its
// box is checked.
struct ServerChoice {
  bool off = false;
  std::uint32_t address = 0;
  bool offAtAddress = false;
};
using NtpChoice = std::array<std::optional<ServerChoice>, set_ntp::kEntryCount>;

// The servers the NTP dialog would send: those not given keep what the
// unit's status reply says, and "off" keeps the address (unless the choice
// gives one), as unchecking the dialog's box keeps the field. Empty, with
// `refusal` set to the window's own message, for a unit the window
// refuses: one that never answered a status request, or one in a full DHCP
// mode.
std::optional<NtpServerSettings> ChosenNtp(const FoundUnit& unit, const NtpChoice& choice,
                                           std::string* refusal);

// The window's refusal of a zone command for this unit; empty when it is a
// display that can take one.
std::string ZoneRefusal(const FoundUnit& unit);

UnitCommand SetNetworkCommand(const FoundUnit& unit, const NetworkSettings& settings);
UnitCommand SetNtpCommand(const FoundUnit& unit, const NtpServerSettings& servers);
// The zone set in the form the unit's software speaks, carrying `table`.
UnitCommand SetZonesCommand(const FoundUnit& unit, const ZoneTable& table);
UnitCommand RebootCommand(const FoundUnit& unit);
UnitCommand FirmwareModeCommand(const FoundUnit& unit);
// The questions: the status request, and the zone table request in the
// form the unit's software speaks.
UnitCommand StatusRequest(const FoundUnit& unit);
UnitCommand ZoneRequest(const FoundUnit& unit);

// Sends through the routine the message catalogue gives the type, as the
// window does; false when the command was not sent.
bool Send(const UnitCommand& command);

}  // namespace tesk::ctl
