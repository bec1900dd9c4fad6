// SPDX-License-Identifier: MIT

#include "tools/unitsim/fleet.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

namespace tesk::sim {
namespace {

using nlohmann::json;

// A fault in the fleet file, with the path of the field at fault.
struct FleetError {
  std::string path;
  std::string message;
};

[[noreturn]] void Fail(const std::string& path, const std::string& message) {
  throw FleetError{path, message};
}

std::string Describe(const json& value) {
  std::string text = value.dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

void RequireObject(const json& value, const std::string& path,
                   std::initializer_list<const char*> known) {
  if (!value.is_object()) Fail(path, "expected an object, got " + Describe(value));
  for (auto it = value.begin(); it != value.end(); ++it) {
    const bool isKnown =
        std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; });
    if (!isKnown) Fail(path, "unknown field \"" + it.key() + "\"");
  }
}

// An unsigned integer: a JSON number, or text in decimal or "0x" hexadecimal
// (device types and versions read best in hexadecimal).
std::uint64_t Unsigned(const json& value, const std::string& path, std::uint64_t max) {
  std::uint64_t v = 0;
  if (value.is_number_unsigned()) {
    v = value.get<std::uint64_t>();
  } else if (value.is_string()) {
    const std::string text = value.get<std::string>();
    std::size_t used = 0;
    try {
      v = std::stoull(text, &used, 0);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != text.size() || text[0] == '-') {
      Fail(path, "expected a number, got " + Describe(value));
    }
  } else {
    Fail(path, "expected a number from 0 to " + std::to_string(max) + ", got " + Describe(value));
  }
  if (v > max) Fail(path, "must lie from 0 to " + std::to_string(max) + ", got " + Describe(value));
  return v;
}

template <class T>
void ReadUnsigned(const json& object, const char* key, const std::string& path, T* out) {
  if (!object.contains(key)) return;
  *out = static_cast<T>(Unsigned(object[key], path + "." + key, std::numeric_limits<T>::max()));
}

std::uint32_t Address(const json& value, const std::string& path) {
  in_addr a{};
  if (!value.is_string() || inet_pton(AF_INET, value.get<std::string>().c_str(), &a) != 1) {
    Fail(path, "expected an IPv4 address such as \"10.77.1.1\", got " + Describe(value));
  }
  return a.s_addr;  // already in network order, as the wire holds it
}

void ReadAddress(const json& object, const char* key, const std::string& path, std::uint32_t* out) {
  if (object.contains(key)) *out = Address(object[key], path + "." + key);
}

// Text of 8-bit characters: each character U+0000 to U+00FF is one byte, so
// that a name in any 8-bit code page can be written in JSON ("Z\u00fcrich").
std::string EightBit(const json& value, const std::string& path, std::size_t maxBytes) {
  if (!value.is_string()) Fail(path, "expected text, got " + Describe(value));
  const std::string utf8 = value.get<std::string>();
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t code = 0;
    std::size_t n = 1;
    if (c < 0x80) {
      code = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      n = 2;
    } else {
      code = 0x100;  // three or more bytes: beyond 8 bits
    }
    if (code > 0xFF) {
      Fail(path, "holds a character that is not 8-bit (only U+0000 to U+00FF can be sent)");
    }
    bytes.push_back(static_cast<char>(code));
    i += n;
  }
  if (bytes.size() > maxBytes) {
    Fail(path, "is " + std::to_string(bytes.size()) + " bytes long; at most " +
                   std::to_string(maxBytes) + " fit");
  }
  return bytes;
}

std::array<std::uint8_t, 6> Mac(const json& value, const std::string& path) {
  std::array<unsigned, 6> v{};
  char tail = 0;
  if (!value.is_string() ||
      std::sscanf(value.get<std::string>().c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1],
                  &v[2], &v[3], &v[4], &v[5], &tail) != 6) {
    Fail(path, "expected a MAC address such as \"00:1A:2B:3C:4D:5E\", got " + Describe(value));
  }
  std::array<std::uint8_t, 6> mac{};
  std::transform(v.begin(), v.end(), mac.begin(), [](unsigned b) { return std::uint8_t(b); });
  return mac;
}

UnitId UnitIdFrom(const json& value, const std::string& path) {
  std::string hex;
  if (value.is_string()) {
    for (char c : value.get<std::string>()) {
      if (c == ' ' || c == ':') continue;
      hex.push_back(c);
    }
  }
  UnitId id{};
  const bool digits = std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(c); });
  if (hex.size() != 2 * id.size() || !digits) {
    Fail(path, "expected 12 bytes as 24 hexadecimal digits, got " + Describe(value));
  }
  for (std::size_t i = 0; i < id.size(); ++i) {
    id[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  }
  return id;
}

void ReadServer(const json& value, const std::string& path, unitwire::NtpServerFields* s) {
  RequireObject(value, path, {"addressMode", "enabled", "status", "lockState", "address"});
  ReadUnsigned(value, "addressMode", path, &s->addressMode);
  ReadUnsigned(value, "enabled", path, &s->enabled);
  ReadUnsigned(value, "status", path, &s->status);
  ReadUnsigned(value, "lockState", path, &s->lockState);
  ReadAddress(value, "address", path, &s->address);
}

void ReadStatus(const json& value, const std::string& path, unitwire::StatusFields* s) {
  RequireObject(value, path, {"syncSource", "locked", "servers"});
  ReadUnsigned(value, "syncSource", path, &s->syncSource);
  ReadUnsigned(value, "locked", path, &s->locked);
  if (!value.contains("servers")) return;
  const json& servers = value["servers"];
  const std::string at = path + ".servers";
  if (!servers.is_array() || servers.size() > s->servers.size()) {
    Fail(at, "expected a list of at most 4 servers, got " + Describe(servers));
  }
  for (std::size_t k = 0; k < servers.size(); ++k) {
    ReadServer(servers[k], at + "[" + std::to_string(k) + "]", &s->servers[k]);
  }
}

void ReadZone(const json& value, const std::string& path, unitwire::ZoneFields* z) {
  RequireObject(value, path, {"location", "flags", "legend", "legendLength"});
  ReadUnsigned(value, "location", path, &z->location);
  ReadUnsigned(value, "flags", path, &z->flags);
  if (value.contains("legend")) {
    const std::string legend = EightBit(value["legend"], path + ".legend", z->legend.size());
    z->legend = unitwire::Legend(legend);
    z->legendLength = static_cast<std::uint8_t>(std::min(legend.size(), zones::kLegendMaxLength));
  }
  ReadUnsigned(value, "legendLength", path, &z->legendLength);
}

void ReadZones(const json& value, const std::string& path, unitwire::ZoneTableFields* t) {
  RequireObject(value, path, {"pageCount", "holdTime", "zonesPerPageCode", "entries"});
  ReadUnsigned(value, "pageCount", path, &t->pageCountByte);
  ReadUnsigned(value, "holdTime", path, &t->holdTimeByte);
  ReadUnsigned(value, "zonesPerPageCode", path, &t->zonesPerPageByte);
  if (!value.contains("entries")) return;
  const json& entries = value["entries"];
  const std::string at = path + ".entries";
  if (!entries.is_array() || entries.size() > zones::kLongCount) {
    Fail(at, "expected a list of at most 30 zones, got " + Describe(entries));
  }
  for (std::size_t j = 0; j < entries.size(); ++j) {
    ReadZone(entries[j], at + "[" + std::to_string(j) + "]", &t->zones[j]);
  }
}

void ReadIgnores(const json& value, const std::string& path, std::vector<std::string>* ignores) {
  static const char* const kActions[] = {"announce", "status",    "zone-table", "set-network",
                                         "set-ntp",  "set-zones", "reboot",     "firmware-mode"};
  if (!value.is_array()) Fail(path, "expected a list of actions, got " + Describe(value));
  for (std::size_t i = 0; i < value.size(); ++i) {
    const json& a = value[i];
    const bool known = a.is_string() && std::any_of(std::begin(kActions), std::end(kActions),
                                                    [&](const char* k) { return a == k; });
    if (!known) {
      Fail(path + "[" + std::to_string(i) + "]",
           "expected one of announce, status, zone-table, set-network, set-ntp, set-zones, "
           "reboot, firmware-mode, got " +
               Describe(a));
    }
    ignores->push_back(a.get<std::string>());
  }
}

SimUnit ReadUnit(const json& value, const std::string& path) {
  RequireObject(
      value, path,
      {"mac", "hostName", "address", "subnet", "gateway", "unitId", "deviceType",
       "bootloaderVersion", "softwareVersion", "timeZoneVersion", "ipMode", "announceBytes",
       "replyDelayMs", "ignores", "echoesOldState", "rebootMs", "status", "zones"});
  for (const char* required : {"mac", "address"}) {
    if (!value.contains(required)) Fail(path, std::string("needs the field \"") + required + "\"");
  }
  SimUnit u;
  unitwire::AnnounceFields& a = u.announce;
  a.mac = Mac(value["mac"], path + ".mac");
  a.hostName = value.contains("hostName")
                   ? EightBit(value["hostName"], path + ".hostName", announce::kHostNameSize)
                   : std::string();
  a.address = Address(value["address"], path + ".address");
  a.subnet = 0;
  a.gateway = 0;
  ReadAddress(value, "subnet", path, &a.subnet);
  ReadAddress(value, "gateway", path, &a.gateway);
  a.unitId = value.contains("unitId") ? UnitIdFrom(value["unitId"], path + ".unitId")
                                      : DefaultUnitId(a.mac);
  ReadUnsigned(value, "deviceType", path, &a.deviceType);
  ReadUnsigned(value, "bootloaderVersion", path, &a.bootloaderVersion);
  ReadUnsigned(value, "softwareVersion", path, &a.softwareVersion);
  ReadUnsigned(value, "timeZoneVersion", path, &a.timeZoneVersion);
  a.ipMode = 0;
  ReadUnsigned(value, "ipMode", path, &a.ipMode);
  if (value.contains("announceBytes")) {
    const auto bytes = Unsigned(value["announceBytes"], path + ".announceBytes", 0xFFFF);
    if (bytes != kAnnounceSize && bytes != kAnnounceShortSize) {
      Fail(path + ".announceBytes", "must be 84 or 76, got " + std::to_string(bytes));
    }
    a.shortForm = bytes == kAnnounceShortSize;
  }
  if (value.contains("replyDelayMs")) {
    u.replyDelayMs =
        static_cast<int>(Unsigned(value["replyDelayMs"], path + ".replyDelayMs", 60000));
  }
  if (value.contains("ignores")) ReadIgnores(value["ignores"], path + ".ignores", &u.ignores);
  if (value.contains("echoesOldState")) {
    if (!value["echoesOldState"].is_boolean())
      Fail(path + ".echoesOldState", "must be true or false");
    u.echoesOldState = value["echoesOldState"].get<bool>();
  }
  if (value.contains("rebootMs")) {
    u.rebootMs = static_cast<int>(Unsigned(value["rebootMs"], path + ".rebootMs", 60000));
  }
  u.status = unitwire::StatusFields{};
  u.status.syncSource = 0;
  u.status.locked = 0;
  if (value.contains("status")) ReadStatus(value["status"], path + ".status", &u.status);
  u.zones.zones.resize(zones::kLongCount);
  if (value.contains("zones")) ReadZones(value["zones"], path + ".zones", &u.zones);
  return u;
}

}  // namespace

UnitId DefaultUnitId(const std::array<std::uint8_t, 6>& mac) {
  UnitId id{};
  std::copy(mac.begin(), mac.end(), id.begin());
  std::reverse_copy(mac.begin(), mac.end(), id.begin() + mac.size());
  return id;
}

std::optional<std::vector<SimUnit>> ParseFleet(const std::string& text, std::string* error) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    // A syntax fault, or well-formed JSON the parser cannot hold (a number
    // beyond the range of a double).
    *error = std::string("not valid JSON: ") + e.what();
    return std::nullopt;
  }
  try {
    RequireObject(doc, "fleet", {"units"});
    if (!doc.contains("units") || !doc["units"].is_array() || doc["units"].empty()) {
      Fail("fleet", "needs \"units\", a list of at least one unit");
    }
    std::vector<SimUnit> units;
    const json& list = doc["units"];
    for (std::size_t i = 0; i < list.size(); ++i) {
      units.push_back(ReadUnit(list[i], "units[" + std::to_string(i) + "]"));
    }
    return units;
  } catch (const FleetError& e) {
    *error = e.path + ": " + e.message;
  } catch (const json::exception& e) {
    *error = std::string("unreadable fleet: ") + e.what();
  }
  return std::nullopt;
}

std::optional<std::vector<SimUnit>> LoadFleet(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) {
    *error = path + ": cannot be read";
    return std::nullopt;
  }
  auto units = ParseFleet(text.str(), error);
  if (!units) *error = path + ": " + *error;
  return units;
}

std::optional<std::vector<SimUnit>> GenerateFleet(const GeneratedFleet& plan, std::string* error) {
  // One of each model class and variant that the tool names, in turn.
  constexpr std::uint32_t kDeviceTypes[] = {0x00010000, 0x00020000, 0x00020200, 0x00020400,
                                            0x00020408, 0x00020001, 0x00030000, 0x00000000};
  std::mt19937 random(plan.seed);
  std::uniform_int_distribution<int> spread(0, std::max(0, plan.spreadMs));
  std::uint32_t host = ntohl(plan.firstAddress);
  const std::uint32_t limit = (ntohl(plan.firstAddress) & 0xFFFF0000u) | 0xFFFFu;

  std::vector<SimUnit> units;
  units.reserve(plan.count);
  for (std::size_t i = 0; i < plan.count; ++i, ++host) {
    while ((host & 0xFF) == 0 || (host & 0xFF) == 0xFF) ++host;
    if (host >= limit) {
      *error = "the /16 of the first address has room for fewer than " +
               std::to_string(plan.count) + " units";
      return std::nullopt;
    }
    SimUnit u;
    unitwire::AnnounceFields& a = u.announce;
    a.mac = {0x02,
             0x54,
             0x00,
             static_cast<std::uint8_t>(i >> 16),
             static_cast<std::uint8_t>(i >> 8),
             static_cast<std::uint8_t>(i)};
    char name[32];
    std::snprintf(name, sizeof name, "unit-%05zu", i + 1);
    a.hostName = name;
    a.address = htonl(host);
    a.subnet = plan.subnet;
    a.gateway = plan.gateway;
    a.unitId = DefaultUnitId(a.mac);
    a.deviceType = kDeviceTypes[i % std::size(kDeviceTypes)];
    a.softwareVersion = (i % 2) ? 0x0254 : 0x0253;
    a.ipMode = 0;
    u.status.syncSource = 1;
    u.status.servers[0] = {0, 1, 0x0C, 4, plan.gateway};
    u.zones.zones.resize(zones::kLongCount);
    u.replyDelayMs = plan.delayMs + (plan.spreadMs > 0 ? spread(random) : 0);
    units.push_back(std::move(u));
  }
  return units;
}

}  // namespace tesk::sim
