#include "ctl/outgoing.h"

#include "protocol/announce.h"
#include "protocol/messages.h"
#include "protocol/send_command.h"

namespace tesk::ctl {
namespace {

bool IsAscii(const wxString& text) {
  for (const wxUniChar c : text) {
    if (c.GetValue() >= 0x80) return false;
  }
  return true;
}

template <std::size_t N>
Outgoing Make(const FoundUnit& unit, std::uint16_t type, const std::array<std::uint8_t, N>& d) {
  Outgoing o;
  o.type = type;
  o.bytes.assign(d.begin(), d.end());
  o.unitAddress = unit.announce.address;
  return o;
}

}  // namespace

NetworkSettings ChosenNetwork(const FoundUnit& unit, const NetworkChoice& choice,
                              std::string* error) {
  // The dialog's pre-fill, from the announce as received.
  NetworkSettings s = NetworkSettingsFromAnnounce(unit.announce);
  if (s.ipMode < kIpModeStatic || s.ipMode > kIpModeFullDhcp) s.ipMode = kIpModeNone;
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
  if (!unit.status) {
    *refusal = "Currently selected Clock software does not support this operation";
    return std::nullopt;
  }
  // Every mode above DHCP takes its servers from the DHCP server.
  if (unit.announce.ipMode > kIpModeDhcp) {
    *refusal =
        "Currently selected unit is set for full DHCP mode.\n\nNTP time servers are configured "
        "via option 42 on your DHCP server\n\nContact your Network admin / IT support team for "
        "more information";
    return std::nullopt;
  }
  NtpServerSettings servers = NtpServersFromStatus(*unit.status);
  for (std::size_t k = 0; k < servers.size(); ++k) {
    if (!choice[k]) continue;
    if (choice[k]->off) {
      servers[k].enabled = 0;
    } else {
      servers[k].enabled = 1;
      servers[k].address = choice[k]->address;
    }
  }
  return servers;
}

Outgoing SetNetworkCommand(const FoundUnit& unit, const NetworkSettings& settings) {
  return Make(unit, MSG_SET_NETWORK, BuildSetNetwork(unit.announce.unitId, settings));
}

Outgoing SetNtpCommand(const FoundUnit& unit, const NtpServerSettings& servers) {
  return Make(unit, MSG_SET_NTP, BuildSetNtp(unit.announce.unitId, servers));
}

Outgoing SetZonesCommand(const FoundUnit& unit, const ZoneTable& table) {
  if (UsesLongZoneForm(unit.announce.softwareVersion)) {
    std::array<std::uint8_t, kZoneTableLongSize> set;
    WriteCommandHeader(set.data(), set.size(), MSG_SET_ZONES_LONG, unit.announce.unitId);
    table.WriteLong(set.data());
    return Make(unit, MSG_SET_ZONES_LONG, set);
  }
  std::array<std::uint8_t, kZoneTableSize> set;
  WriteCommandHeader(set.data(), set.size(), MSG_SET_ZONES, unit.announce.unitId);
  table.WriteShort(set.data());
  return Make(unit, MSG_SET_ZONES, set);
}

Outgoing ShortCommand(const FoundUnit& unit, std::uint16_t type) {
  return Make(unit, type, BuildShortCommand(type, unit.announce.unitId));
}

bool Send(const Outgoing& c) { return SendCommand(c.type, c.bytes, c.unitAddress); }

}  // namespace tesk::ctl
