// SPDX-License-Identifier: MIT

#include "ctl/outgoing.h"

#include "protocol/announce.h"
#include "protocol/block.h"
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

Block BlockOf(const Bytes& bytes) {
  return Block::CopyOf(bytes.data(), bytes.size(), bytes.size());
}

}  // namespace

std::unique_ptr<CClockNode> RecordOf(const FoundUnit& unit) {
  auto record = std::make_unique<CClockNode>(BlockOf(unit.announceBlock));
  if (!unit.statusBlock.empty()) record->UpdateStatus(BlockOf(unit.statusBlock));
  return record;
}

NetworkSettings ChosenNetwork(const FoundUnit& unit, const NetworkChoice& choice,
                              std::string* error) {
  // The dialog's pre-fill, from the announce as received.
  NetworkSettings s = Fleet::CurrentNetwork(*RecordOf(unit));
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
  const auto record = RecordOf(unit);
  if (const char* unfit = Fleet::UnfitFor(UnitAction::kUpdateNtp, *record)) {
    *refusal = unfit;
    return std::nullopt;
  }
  NtpServerSettings servers = Fleet::CurrentNtpServers(*record);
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

std::string ZoneRefusal(const FoundUnit& unit) {
  const char* unfit = Fleet::UnfitFor(UnitAction::kUpdateZones, *RecordOf(unit));
  return unfit ? unfit : "";
}

UnitCommand SetNetworkCommand(const FoundUnit& unit, const NetworkSettings& settings) {
  return Fleet::SetNetwork(*RecordOf(unit), settings);
}

UnitCommand SetNtpCommand(const FoundUnit& unit, const NtpServerSettings& servers) {
  return Fleet::SetNtp(*RecordOf(unit), servers);
}

UnitCommand SetZonesCommand(const FoundUnit& unit, const ZoneTable& table) {
  // The set carries the record's zone values, as the dialog's OK leaves them.
  const auto record = RecordOf(unit);
  record->Zones() = table;
  return Fleet::SetZones(*record);
}

UnitCommand RebootCommand(const FoundUnit& unit) { return Fleet::Reboot(*RecordOf(unit)); }

UnitCommand FirmwareModeCommand(const FoundUnit& unit) {
  return Fleet::FirmwareMode(*RecordOf(unit));
}

UnitCommand StatusRequest(const FoundUnit& unit) { return Fleet::StatusRequest(*RecordOf(unit)); }

UnitCommand ZoneRequest(const FoundUnit& unit) { return Fleet::ZoneRequest(*RecordOf(unit)); }

bool Send(const UnitCommand& c) { return SendCommand(c.type, c.bytes, c.address); }

}  // namespace tesk::ctl
