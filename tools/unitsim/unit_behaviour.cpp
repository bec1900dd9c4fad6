// SPDX-License-Identifier: MIT

#include "tools/unitsim/unit_behaviour.h"

#include <algorithm>

#include "tools/unitwire/unit_commands.h"

namespace tesk::sim {
namespace {

struct Obeyed {
  std::uint16_t type;
  Action action;
};

constexpr Obeyed kObeyed[] = {
    {MSG_DISCOVER, Action::kAnnounce},      {MSG_GET_STATUS, Action::kStatus},
    {MSG_GET_ZONES, Action::kZoneTable},    {MSG_GET_ZONES_LONG, Action::kZoneTable},
    {MSG_SET_NETWORK, Action::kSetNetwork}, {MSG_SET_NTP, Action::kSetNtp},
    {MSG_SET_ZONES, Action::kSetZones},     {MSG_SET_ZONES_LONG, Action::kSetZones},
    {MSG_REBOOT, Action::kReboot},          {MSG_FIRMWARE_MODE, Action::kFirmwareMode},
};

// IP modes a set-network can leave a unit in; -1 (no mode chosen) and any
// other value leave its mode as it was.
constexpr std::int32_t kHighestIpMode = 5;
constexpr std::int32_t kStaticIpMode = 0;

void ApplyNetwork(SimUnit& unit, const unitwire::SetNetworkFields& f, UnitReaction& r) {
  unitwire::AnnounceFields& a = unit.announce;
  a.hostName = f.hostName;
  if (f.ipMode >= 0 && f.ipMode <= kHighestIpMode) a.ipMode = static_cast<std::uint8_t>(f.ipMode);
  // In a DHCP mode the unit keeps the address it has: the simulated network's
  // DHCP server hands it the same lease again.
  if (f.ipMode == kStaticIpMode) {
    r.addressChanged = a.address != f.address;
    a.address = f.address;
    a.subnet = f.subnet;
    a.gateway = f.gateway;
  }
}

void ApplyNtp(SimUnit& unit, const unitwire::SetNtpFields& f) {
  for (std::size_t k = 0; k < f.size(); ++k) {
    unitwire::NtpServerFields& s = unit.status.servers[k];
    s.addressMode = f[k].addressMode;
    s.enabled = f[k].enabled;
    s.address = f[k].address;
  }
}

void ApplyZones(SimUnit& unit, const unitwire::ZoneTableFields& f) {
  unitwire::ZoneTableFields& t = unit.zones;
  if (f.longForm) {
    t.pageCountByte = f.pageCountByte;
    t.holdTimeByte = f.holdTimeByte;
  }
  if (t.zones.size() < f.zones.size()) t.zones.resize(f.zones.size());
  std::copy(f.zones.begin(), f.zones.end(), t.zones.begin());
}

}  // namespace

const char* ActionName(Action action) {
  switch (action) {
    case Action::kNone:
      return "ignored";
    case Action::kAnnounce:
      return "announce";
    case Action::kStatus:
      return "status";
    case Action::kZoneTable:
      return "zone-table";
    case Action::kSetNetwork:
      return "set-network";
    case Action::kSetNtp:
      return "set-ntp";
    case Action::kSetZones:
      return "set-zones";
    case Action::kReboot:
      return "reboot";
    case Action::kFirmwareMode:
      return "firmware-mode";
  }
  return "ignored";
}

Request Classify(const std::uint8_t* data, std::size_t length) {
  Request r;
  r.data = data;
  r.length = length;
  if (data == nullptr || length < 2) {
    r.refusal = "too short to carry a type";
    return r;
  }
  r.type = ReadU16(data + kTypeOffset);
  const auto obeyed = std::find_if(std::begin(kObeyed), std::end(kObeyed),
                                   [&](const Obeyed& o) { return o.type == r.type; });
  if (obeyed == std::end(kObeyed)) {
    r.refusal = unitwire::IsCatalogued(r.type) ? "a unit's message, not a command" : "unknown type";
    return r;
  }
  if (length != unitwire::CommandLength(r.type)) {
    r.refusal = "wrong length for its type";
    return r;
  }
  r.action = obeyed->action;
  r.forEveryUnit = r.type == MSG_DISCOVER;
  if (!r.forEveryUnit) r.unitId = *unitwire::CommandUnitId(data, length);
  return r;
}

bool IsFor(const SimUnit& unit, const Request& request) {
  if (request.action == Action::kNone) return false;
  return request.forEveryUnit || request.unitId == unit.announce.unitId;
}

UnitReaction Apply(SimUnit& unit, const Request& request) {
  UnitReaction r;
  if (std::find(unit.ignores.begin(), unit.ignores.end(), ActionName(request.action)) !=
      unit.ignores.end()) {
    r.refusal = "the unit ignores it (its fleet entry says so)";
    return r;
  }
  switch (request.action) {
    case Action::kNone:
      r.refusal = request.refusal;
      return r;
    case Action::kAnnounce:
      r.reply = AnnounceOf(unit);
      break;
    case Action::kStatus:
      r.reply = StatusOf(unit);
      break;
    case Action::kZoneTable:
      if (!IsZoneDisplay(unit)) {
        r.refusal = "not a zone display";
        return r;
      }
      r.reply = ZoneTableOf(unit);
      break;
    case Action::kSetNetwork:
      if (unit.echoesOldState) r.reply = AnnounceOf(unit);
      ApplyNetwork(unit, *unitwire::DecodeSetNetwork(request.data, request.length), r);
      break;
    case Action::kSetNtp:
      if (unit.echoesOldState) r.reply = StatusOf(unit);
      ApplyNtp(unit, *unitwire::DecodeSetNtp(request.data, request.length));
      break;
    case Action::kSetZones:
      if (!IsZoneDisplay(unit)) {
        r.refusal = "not a zone display";
        return r;
      }
      if (unit.echoesOldState) r.reply = ZoneTableOf(unit);
      ApplyZones(unit, *unitwire::DecodeSetZones(request.data, request.length));
      break;
    case Action::kReboot:
    case Action::kFirmwareMode:
      break;  // logged; the simulated unit carries on as before
  }
  r.acted = true;
  return r;
}

unitwire::Bytes AnnounceOf(const SimUnit& unit) { return unitwire::AnnounceBytes(unit.announce); }

unitwire::Bytes StatusOf(const SimUnit& unit) { return unitwire::StatusBytes(unit.status); }

unitwire::Bytes ZoneTableOf(const SimUnit& unit) {
  unitwire::ZoneTableFields t = unit.zones;
  t.longForm = AnnouncedSoftwareVersion(unit) >= announce::kLongZoneFormVersion;
  return unitwire::ZoneTableBytes(t);
}

std::uint16_t AnnouncedSoftwareVersion(const SimUnit& unit) {
  return unit.announce.shortForm ? 0 : unit.announce.softwareVersion;
}

bool IsZoneDisplay(const SimUnit& unit) {
  return (unit.announce.deviceType >> 16) == announce::kZoneDisplayClass;
}

}  // namespace tesk::sim
