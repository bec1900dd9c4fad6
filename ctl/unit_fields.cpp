// SPDX-License-Identifier: MIT

#include "ctl/unit_fields.h"

#include "protocol/messages.h"
#include "units/format.h"

namespace tesk::ctl {
namespace {

// Turns a unit's announce and status reply into ordered lists of keyed JSON values, which
// FieldText can render as plain text. Each list has the same keys in the same order whether or not
// the unit answered, with null standing for what is not known, so output built from the keys keeps
// its shape. Names and versions come as wxString from the shared formatting functions and pass
// through Utf8 or Trimmed on the way.
std::string Utf8(const wxString& text) { return text.utf8_string(); }

// The window pads some names to line up its detail text; a script compares
// them, so the padding goes.
std::string Trimmed(const wxString& text) {
  std::string s = Utf8(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The value is worked out before the call even when `known` is false, so the expression passed
// must be valid in both cases.
Json OrNull(bool known, Json value) { return known ? std::move(value) : Json(); }

}  // namespace

std::vector<Field> AnnounceFields(const FoundUnit& unit) {
  const AnnounceInfo& a = unit.announce;
  // Software older than the IP mode report leaves the byte undefined: its
  // name says "Not reported", and there is no code to give.
  const bool modeReported = a.softwareVersion >= announce::kIpModeReportedVersion;
  return {
      {"hostName", HostNameText(unit)},
      {"mac", MacText(unit)},
      {"address", AddressText(a.address)},
      {"subnet", AddressText(a.subnet)},
      {"gateway", AddressText(a.gateway)},
      {"ipMode", Utf8(IpModeName(a.ipMode, a.softwareVersion))},
      {"ipModeCode", OrNull(modeReported, a.ipMode)},
      {"model", ModelText(unit)},
      {"modelClass", ModelClassName(ModelClassOf(a.deviceType))},
      {"deviceType", Utf8(FormatDeviceType(a.deviceType))},
      {"software", Utf8(FormatVersion(a.softwareVersion))},
      {"bootloader", Utf8(FormatVersion(a.bootloaderVersion))},
      {"timeZone", Utf8(FormatVersion(a.timeZoneVersion))},
      {"repliedFrom", AddressText(unit.source)},
  };
}

std::vector<Field> StatusFields(const FoundUnit& unit) {
  const bool known = unit.status.has_value();
  const StatusInfo s = known ? *unit.status : StatusInfo{};
  return {
      {"answered", known},
      {"syncSource", OrNull(known, Utf8(SyncSourceName(s.syncSource)))},
      {"syncSourceCode", OrNull(known, s.syncSource)},
      {"locked", OrNull(known, s.locked != 0)},
  };
}

std::vector<Field> ServerFields(const FoundUnit& unit, std::size_t k) {
  const bool known = unit.status.has_value();
  // k is used as an index only when there is a status, and it must then be below
  // status::kServerCount.
  const NtpServerInfo s = known ? unit.status->servers[k] : NtpServerInfo{};
  return {
      {"enabled", OrNull(known, s.enabled != 0)},
      {"address", OrNull(known, AddressText(s.address))},
      {"addressMode", OrNull(known, Trimmed(NtpAddressModeName(s.addressMode)))},
      {"addressModeCode", OrNull(known, s.addressMode)},
      {"status", OrNull(known, Utf8(FormatStatusByte(s.status)))},
      {"lockState", OrNull(known, Utf8(LockStateName(s.lockState)))},
      {"lockStateCode", OrNull(known, s.lockState)},
  };
}

std::string FieldText(const Json& value) {
  if (value.is_null()) return std::string();
  // Strings are taken out before dump() is reached, since dump() would add quotes and JSON
  // escapes.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  return value.dump();
}

}  // namespace tesk::ctl
