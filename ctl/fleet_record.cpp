// SPDX-License-Identifier: MIT

#include "ctl/fleet_record.h"

#include <algorithm>
#include <map>

#include "ctl/printable.h"
#include "protocol/announce.h"
#include "protocol/zone_rules.h"

namespace tesk::ctl {
namespace {

using Leaves = std::vector<std::pair<std::string, Json>>;

void Flatten(const Json& value, const std::string& path, Leaves& out) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      Flatten(it.value(), path.empty() ? it.key() : path + "." + it.key(), out);
    }
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      Flatten(value[i], path + "[" + std::to_string(i) + "]", out);
    }
  } else {
    out.emplace_back(path, value);
  }
}

// The sections both sides hold, as the document writes them.
Json Comparable(const SavedUnit& unit, const SavedUnit& other) {
  Json j = SavedUnitJson(unit);
  j.erase("mac");
  j.erase("complete");
  j.erase("missing");
  // The same name as network.hostName, decoded for the eye: one change,
  // named once.
  j["identity"].erase("hostName");
  if (!unit.ntp || !other.ntp) j.erase("ntp");
  if (!unit.zones || !other.zones) j.erase("zones");
  return j;
}

std::string Text(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

Bytes HeldHostName(const AnnounceInfo& a) {
  return Bytes(a.hostName.begin(), std::find(a.hostName.begin(), a.hostName.end(), 0));
}

bool ModeReported(const AnnounceInfo& a) {
  return a.softwareVersion >= announce::kIpModeReportedVersion;
}

// Every mode above DHCP takes address and servers from the DHCP server.
bool IsFullDhcp(std::int32_t mode) { return mode > kIpModeDhcp; }

bool HoldsMode(std::int32_t held, std::int32_t asked) {
  return held == asked || (IsFullDhcp(asked) && IsFullDhcp(held));
}

std::string ZoneField(std::size_t j, const char* key) {
  return "zones.zones[" + std::to_string(j) + "]" + (*key ? std::string(".") + key : "");
}

void PlanNetwork(const SavedUnit& saved, const FoundUnit& target, RestorePlan& p) {
  const AnnounceInfo& a = target.announce;
  // A unit in a DHCP mode takes its address from the server, which may have
  // given it another since: only a static address is the unit's own.
  const bool isStatic = !saved.ipMode || *saved.ipMode == kIpModeStatic;
  const bool nameDiffers = saved.hostName != HeldHostName(a);
  const bool modeDiffers =
      saved.ipMode && (!ModeReported(a) || !HoldsMode(a.ipMode, *saved.ipMode));
  const bool addressDiffers = isStatic && (saved.address != a.address || saved.mask != a.subnet ||
                                           saved.gateway != a.gateway);
  if (!nameDiffers && !modeDiffers && !addressDiffers) return;

  const std::size_t before = p.refusals.size();
  if (!saved.ipMode) {
    p.refusals.push_back({"network.ipMode",
                          "null: the saved unit's software did not report its IP mode, and a set "
                          "must carry one"});
  } else if (*saved.ipMode > kIpModeFullDhcp) {
    p.refusals.push_back(
        {"network.ipMode", "a set carries modes 0 to 2, got " + std::to_string(*saved.ipMode)});
  }
  const bool ascii = std::all_of(saved.hostName.begin(), saved.hostName.end(),
                                 [](std::uint8_t b) { return b >= 0x20 && b < 0x7F; });
  if (!ascii) {
    p.refusals.push_back({"network.hostName",
                          "holds a byte that is not printable ASCII, and a set takes ASCII host "
                          "names only"});
  }
  if (p.refusals.size() != before) return;

  NetworkChoice choice;
  choice.hostName = std::string(saved.hostName.begin(), saved.hostName.end());
  choice.ipMode = *saved.ipMode;
  if (*saved.ipMode == kIpModeStatic) {
    choice.address = saved.address;
    choice.subnet = saved.mask;
    choice.gateway = saved.gateway;
  }
  std::string error;
  NetworkSettings settings = ChosenNetwork(target, choice, &error);
  if (!error.empty()) {
    p.refusals.push_back({"network", error});
    return;
  }
  p.network = settings;
  p.networkChoice = choice;
}

void PlanNtp(const SavedUnit& saved, const FoundUnit& target, RestorePlan& p) {
  // Servers a DHCP server hands out are its own to change.
  if (!saved.ntp || !target.status || (saved.ipMode && IsFullDhcp(*saved.ipMode))) return;
  NtpChoice choice;
  bool differs = false;
  for (std::size_t k = 0; k < choice.size(); ++k) {
    const SavedServer& s = (*saved.ntp)[k];
    const NtpServerInfo& held = target.status->servers[k];
    // A server that is off keeps its address too, as diff shows it.
    differs = differs || s.enabled != (held.enabled != 0) || s.address != held.address;
    choice[k] = ServerChoice{!s.enabled, s.address, !s.enabled};
  }
  if (!differs) return;
  std::string refusal;
  auto servers = ChosenNtp(target, choice, &refusal);
  if (!servers) {
    std::string line;
    for (const char c : refusal) line += c == '\n' ? ' ' : c;
    p.refusals.push_back({"ntp", line});
    return;
  }
  p.ntp = servers;
  p.ntpChoice = choice;
}

bool EmptyZone(const ZoneTable& t, std::size_t j) {
  return t.location[j] == 0 && t.flags[j] == 0 && LegendBytes(t, j).empty();
}

void PlanZones(const SavedUnit& saved, const FoundUnit& target,
               const std::optional<ZoneTable>& held, RestorePlan& p) {
  if (!saved.zones) return;
  const AnnounceInfo& a = target.announce;
  if (!IsZoneDisplay(a.deviceType)) {
    p.refusals.push_back({"zones", std::string("the unit is not a time zone display (") +
                                       ModelText(target) + "), and has no zone table"});
    return;
  }
  if (!held) return;  // the caller says the table was not sent
  const std::string unfit = ZoneRefusal(target);
  const bool newLong = UsesLongZoneForm(a.softwareVersion);
  const SavedZones& z = *saved.zones;
  const std::size_t newCount = ZoneCountOf(newLong);
  ZoneTable t = *held;
  const std::size_t before = p.refusals.size();
  for (std::size_t j = 0; j < ZoneCountOf(z.longForm); ++j) {
    if (j >= newCount) {
      if (!EmptyZone(z.table, j)) {
        p.refusals.push_back({ZoneField(j, ""), "the unit speaks the short form, which carries " +
                                                    std::to_string(newCount) + " zones"});
      }
      continue;
    }
    t.location[j] = z.table.location[j];
    const std::uint8_t flags = z.table.flags[j];
    if (!SetCarriesFlags(flags) &&
        (flags & ~zones::kSentFlagsMask) != (held->flags[j] & ~zones::kSentFlagsMask)) {
      p.refusals.push_back(
          {ZoneField(j, "flags"), "the set carries only bits 0 and 1 (values 0 to " +
                                      std::to_string(zones::kSentFlagsMask) + "), got " +
                                      std::to_string(flags)});
    }
    t.flags[j] = flags;
    const Bytes legend = LegendBytes(z.table, j);
    if (legend != LegendBytes(*held, j) && !LegendFitsForm(legend, newLong)) {
      const auto wide = std::find_if(legend.begin(), legend.end(), [&](std::uint8_t b) {
        return !LegendByteFitsForm(b, newLong);
      });
      p.refusals.push_back({ZoneField(j, "legend"),
                            "character " + std::to_string(wide - legend.begin() + 1) +
                                " is above U+007F, and a short-form display takes 7-bit legends "
                                "only"});
    }
    StoreLegendBytes(t, j, legend);
  }
  if (z.longForm && CarriesPageSettings(newLong)) {
    const struct {
      const char* field;
      std::uint8_t value, held, low, high;
      std::uint8_t ZoneTable::*member;
    } pages[] = {{"zones.pageCount", z.table.pageCount, held->pageCount, zones::kMinPageCount,
                  zones::kMaxPageCount, &ZoneTable::pageCount},
                 {"zones.holdTime", z.table.holdTime, held->holdTime, zones::kMinHoldTime,
                  zones::kMaxHoldTime, &ZoneTable::holdTime}};
    for (const auto& s : pages) {
      if (s.value != s.held && (s.value < s.low || s.value > s.high)) {
        p.refusals.push_back({s.field, "the set carries " + std::to_string(s.low) + " to " +
                                           std::to_string(s.high) + ", got " +
                                           std::to_string(s.value)});
      }
      t.*s.member = s.value;
    }
  } else if (z.longForm && (z.table.pageCount != zones::kDefaultPageCount ||
                            z.table.holdTime != zones::kDefaultHoldTime)) {
    p.refusals.push_back(
        {"zones.pageCount", "the unit speaks the short form, which carries no page settings"});
  }
  if (p.refusals.size() != before) return;

  bool differs = CarriesPageSettings(newLong) &&
                 (t.pageCount != held->pageCount || t.holdTime != held->holdTime);
  for (std::size_t j = 0; j < newCount && !differs; ++j) {
    differs = t.location[j] != held->location[j] || t.flags[j] != held->flags[j] ||
              LegendBytes(t, j) != LegendBytes(*held, j);
  }
  if (!differs) return;
  if (!unfit.empty()) {
    p.refusals.push_back({"zones", unfit});
    return;
  }
  p.zones = t;
}

}  // namespace

std::vector<Changed> Differences(const SavedUnit& saved, const SavedUnit& now) {
  Leaves before;
  Leaves after;
  Flatten(Comparable(saved, now), "", before);
  Flatten(Comparable(now, saved), "", after);
  std::map<std::string, const Json*> afterByPath;
  for (const auto& l : after) afterByPath[l.first] = &l.second;
  std::vector<Changed> out;
  for (const auto& l : before) {
    const auto it = afterByPath.find(l.first);
    if (it == afterByPath.end()) {
      out.push_back({l.first, Text(l.second), "none"});
    } else {
      if (*it->second != l.second) out.push_back({l.first, Text(l.second), Text(*it->second)});
      afterByPath.erase(it);
    }
  }
  for (const auto& l : after) {
    if (afterByPath.count(l.first)) out.push_back({l.first, "none", Text(l.second)});
  }
  return out;
}

RestorePlan PlanRestore(const SavedUnit& saved, const FoundUnit& target,
                        const std::optional<ZoneTable>& zones, const RestoreSets& sets) {
  RestorePlan p;
  if (sets.zones) PlanZones(saved, target, zones, p);
  if (sets.ntp) PlanNtp(saved, target, p);
  if (sets.network) PlanNetwork(saved, target, p);
  for (Refusal& r : p.refusals) r.reason = Printable(r.reason);
  if (!p.refusals.empty()) {
    p.network.reset();
    p.ntp.reset();
    p.zones.reset();
  }
  return p;
}

}  // namespace tesk::ctl
