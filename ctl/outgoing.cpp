// SPDX-License-Identifier: MIT

#include "ctl/outgoing.h"

#include "protocol/announce.h"
#include "protocol/send_command.h"
#include "units/unit_rules.h"

namespace tesk::ctl {
namespace {

// An empty text counts as ASCII.
bool IsAscii(const wxString& text) {
  for (const wxUniChar c : text) {
    if (c.GetValue() >= 0x80) return false;
  }
  return true;
}

}  // namespace

NetworkSettings ChosenNetwork(const FoundUnit& unit, const NetworkChoice& choice,
                              std::string* error) {
  // The dialog's pre-fill, from the announce as received.
  NetworkSettings s = CurrentNetwork(unit.announce);
  // This must come before the operator's choices are applied, so that a mode given on the command
  // line replaces kIpModeNone.
  if (s.ipMode < kIpModeStatic || s.ipMode > kIpModeFullDhcp) s.ipMode = kIpModeNone;
  // The announced name is checked only when it would be sent back; a name the operator gives is
  // taken as typed. The error is written only on failure and never cleared, so the caller should
  // pass in an empty string.
  if (choice.hostName) {
    s.hostName = wxString::FromUTF8(*choice.hostName);
  } else if (!IsAscii(s.hostName)) {
    *error = "its host name \"" + s.hostName.utf8_string() +
             "\" is not ASCII and cannot be sent back unchanged; give --hostname";
  }
  if (choice.ipMode) s.ipMode = *choice.ipMode;
  if (choice.address) s.address = *choice.address;
  if (choice.subnet) s.subnet = *choice.subnet;
  if (choice.gateway) s.gateway = *choice.gateway;
  return s;
}

std::optional<NtpServerSettings> ChosenNtp(const FoundUnit& unit, const NtpChoice& choice,
                                           std::string* refusal) {
  // UnfitFor gives null for a unit that can take the command. The check comes first because the
  // servers below start from unit.status, which is empty for a unit that never answered.
  if (const char* unfit = UnfitFor(UnitAction::kUpdateNtp, unit.announce, unit.status)) {
    *refusal = unfit;
    return std::nullopt;
  }
  NtpServerSettings servers = CurrentNtpServers(unit.status);
  for (std::size_t k = 0; k < servers.size(); ++k) {
    // An entry without a choice keeps what the status reply held, so setting server 2 alone still
    // sends the others with their present values.
    if (!choice[k]) continue;
    if (choice[k]->off) {
      servers[k].enabled = 0;
      // A plain "off" clears only the enabled flag; the address changes only when offAtAddress
      // asks for it.
      if (choice[k]->offAtAddress) servers[k].address = choice[k]->address;
    } else {
      servers[k].enabled = 1;
      servers[k].address = choice[k]->address;
    }
  }
  return servers;
}

std::string ZoneRefusal(const FoundUnit& unit) {
  // The null that means "fit" has to become an empty text, since a std::string cannot be made from
  // a null pointer.
  const char* unfit = UnfitFor(UnitAction::kUpdateZones, unit.announce, unit.status);
  return unfit ? unfit : "";
}

UnitCommand SetNetworkCommand(const FoundUnit& unit, const NetworkSettings& settings) {
  return SetNetworkFor(unit.announce, settings);
}

// Makes no check of its own: the servers should come from ChosenNtp, which is where an unfit unit
// is refused.
UnitCommand SetNtpCommand(const FoundUnit& unit, const NtpServerSettings& servers) {
  return SetNtpFor(unit.announce, servers);
}

// ZoneRefusal is a separate call and is not repeated here, so ask it before building this command.
UnitCommand SetZonesCommand(const FoundUnit& unit, const ZoneTable& table) {
  return SetZonesFor(unit.announce, table);
}

UnitCommand RebootCommand(const FoundUnit& unit) { return RebootFor(unit.announce); }

UnitCommand FirmwareModeCommand(const FoundUnit& unit) { return FirmwareModeFor(unit.announce); }

UnitCommand StatusRequest(const FoundUnit& unit) { return StatusRequestFor(unit.announce); }

UnitCommand ZoneRequest(const FoundUnit& unit) { return ZoneRequestFor(unit.announce); }

// The type travels with the bytes and the address because it decides which send routine is used.
bool Send(const UnitCommand& c) { return SendCommand(c.type, c.bytes, c.address); }

}  // namespace tesk::ctl
