// SPDX-License-Identifier: MIT

#include "ctl/fleet_backup.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "ctl/printable.h"
#include "ctl/zones_document.h"
#include "protocol/announce.h"
#include "protocol/zone_rules.h"
#include "units/address.h"
#include "units/format.h"

namespace tesk::ctl {
namespace {

// Turns the settings of scanned units into a JSON document and reads such a document back under
// strict checks. Going out, SaveUnit() copies a FoundUnit into a SavedUnit, and
// FleetBackupDocument() sorts these by MAC and writes them through SavedUnitJson(). Coming in,
// ReadFleetBackup() parses the text and passes each unit to ReadUnit() and ReadZones(), which take
// values through Reader. The first broken rule throws a Fault, which becomes the one error
// reported. Unknown and missing keys are both refused, so a key changed on one side must change on
// the other.
const char kShort[] = "short";
const char kLong[] = "long";

std::string Hex(const std::uint8_t* data, std::size_t size) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 0x0F];
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `size` bytes from hex digits, each byte's two optionally followed by
// `separator` (none after the last).
bool ParseHex(const std::string& text, char separator, std::uint8_t* out, std::size_t size) {
  // With ':' a byte takes three characters, save the last, so six bytes need 6 * 3 - 1 = 17; with
  // separator 0 they need 12. The exact length is checked first, which keeps the indexes below
  // inside `text`.
  const std::size_t step = separator ? 3 : 2;
  if (text.size() != size * step - (separator ? 1 : 0)) return false;
  for (std::size_t i = 0; i < size; ++i) {
    const int hi = HexDigit(text[i * step]);
    const int lo = HexDigit(text[i * step + 1]);
    if (hi < 0 || lo < 0) return false;
    if (separator && i + 1 < size && text[i * step + 2] != separator) return false;
    // Bytes are stored as they are read, so a false return can leave `out` partly filled.
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return true;
}

Bytes HostNameBytes(const AnnounceInfo& a) {
  // A name that fills the whole field has no zero byte; find() then returns end() and the full
  // field is taken.
  const auto end = std::find(a.hostName.begin(), a.hostName.end(), 0);
  return Bytes(a.hostName.begin(), end);
}

Json ZonesJson(const SavedZones& z) {
  const ZoneTable& t = z.table;
  Json out = Json::object();
  out["form"] = z.longForm ? kLong : kShort;
  // The table holds one less than the count: code 0 is written as 1 and code 15 as 16. ReadZones()
  // takes the one off again.
  out["zonesPerPage"] = t.zonesPerPageCode + 1;
  // null, not an absent key, marks settings the short form does not carry: the reader demands both
  // keys in either form.
  out["pageCount"] = CarriesPageSettings(z.longForm) ? Json(t.pageCount) : Json();
  out["holdTime"] = CarriesPageSettings(z.longForm) ? Json(t.holdTime) : Json();
  Json list = Json::array();
  for (std::size_t j = 0; j < ZoneCountOf(z.longForm); ++j) {
    Json e = Json::object();
    e["location"] = t.location[j];
    e["flags"] = t.flags[j];
    e["legend"] = OneByteText(LegendBytes(t, j));
    list.push_back(std::move(e));
  }
  out["zones"] = std::move(list);
  return out;
}

}  // namespace

Json SavedUnitJson(const SavedUnit& u) {
  Json out = Json::object();
  out["mac"] = MacOf(u);
  out["complete"] = u.Complete();
  out["missing"] = u.missing;
  Json identity = Json::object();
  identity["hostName"] = u.identityHostName;
  identity["model"] = u.model;
  identity["software"] = u.software;
  identity["identifier"] = Hex(u.identifier.data(), u.identifier.size());
  out["identity"] = std::move(identity);
  Json network = Json::object();
  // null when SaveUnit() found the unit's software too old to report the mode, which keeps that
  // apart from a reported 0.
  network["ipMode"] = u.ipMode ? Json(*u.ipMode) : Json();
  network["hostName"] = OneByteText(u.hostName);
  network["address"] = AddressText(u.address);
  network["mask"] = AddressText(u.mask);
  network["gateway"] = AddressText(u.gateway);
  out["network"] = std::move(network);
  if (u.ntp) {
    Json servers = Json::array();
    for (const SavedServer& s : *u.ntp) {
      Json e = Json::object();
      e["enabled"] = s.enabled;
      e["addressMode"] = s.addressMode;
      e["address"] = AddressText(s.address);
      servers.push_back(std::move(e));
    }
    out["ntp"] = std::move(servers);
  } else {
    out["ntp"] = Json();
  }
  // null covers two cases that "missing" tells apart: a zone display whose zones were not
  // obtained, and a unit that is no zone display.
  out["zones"] = u.zones ? ZonesJson(*u.zones) : Json();
  return out;
}

namespace {

// A fault in the document: where it lies, and why.
struct Fault {
  std::string field;
  std::string reason;
};

// A value quoted from the file, short enough for one line of a log.
std::string Quoted(const Json& v) {
  // The replace handler keeps dump() from throwing on bytes that are not UTF-8, so that building a
  // fault's text does not itself fail.
  std::string text = v.dump(-1, ' ', false, Json::error_handler_t::replace);
  constexpr std::size_t kMaxQuoted = 60;
  if (text.size() > kMaxQuoted) text = text.substr(0, kMaxQuoted) + "...";
  return text;
}

// Typed access to the document's values. Each method checks presence and type before converting
// and throws a Fault naming the place, `where` being the path so far with its dot, such as
// "network.". It holds no state, so the calls may come in any order.
class Reader {
 public:
  // The key's value, which must be there (null allowed only if asked).
  const Json& Need(const Json& object, const char* key, const std::string& where) {
    // Indexing a const object by a key it lacks is undefined in the JSON library, hence the check
    // first. A null value passes here and is refused by the type check of Integer(), Text() or
    // Boolean().
    if (!object.contains(key)) throw Fault{where + key, "missing"};
    return object[key];
  }

  // Checks both ways: no key outside the list, and none of the list absent. After it returns,
  // callers may index the object by a listed key directly, as ReadZones() does with z["zones"].
  void OnlyKeys(const Json& object, const std::string& where,
                std::initializer_list<const char*> keys) {
    if (!object.is_object()) throw Fault{where.empty() ? "(unit)" : where, "expected an object"};
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; })) {
        throw Fault{where + it.key(), "unknown key"};
      }
    }
    for (const char* k : keys) Need(object, k, where);
  }

  long long Integer(const Json& object, const char* key, const std::string& where, long long low,
                    long long high) {
    const Json& v = Need(object, key, where);
    // A number written as 5.0 is a float and is refused. One above the range of long long turns
    // negative in get(), so 18446744073709551615 reads as -1 and fails the lower bound, provided
    // `low` is not negative.
    if (!v.is_number_integer() || v.get<long long>() < low || v.get<long long>() > high) {
      throw Fault{where + key, "expected a whole number from " + std::to_string(low) + " to " +
                                   std::to_string(high) + ", got " + Quoted(v)};
    }
    return v.get<long long>();
  }

  std::string Text(const Json& object, const char* key, const std::string& where) {
    const Json& v = Need(object, key, where);
    if (!v.is_string()) throw Fault{where + key, "expected text, got " + Quoted(v)};
    return v.get<std::string>();
  }

  bool Boolean(const Json& object, const char* key, const std::string& where) {
    const Json& v = Need(object, key, where);
    if (!v.is_boolean()) throw Fault{where + key, "expected true or false, got " + Quoted(v)};
    return v.get<bool>();
  }

  // Unit text one character per byte, at most `maxBytes` of them.
  Bytes OneByte(const Json& object, const char* key, const std::string& where,
                std::size_t maxBytes) {
    const std::string text = Text(object, key, where);
    Bytes bytes;
    std::size_t bad = 0;
    if (!OneByteBytes(text, &bytes, &bad)) {
      throw Fault{where + key, "character " + std::to_string(bad) +
                                   " is not one byte (U+0000-U+00FF stand for the bytes)"};
    }
    // The limit counts the unit's bytes, not the UTF-8 of the file: a name of 10 accented letters
    // such as U+00E9 is 20 bytes in the document and 10 here.
    if (bytes.size() > maxBytes) {
      throw Fault{where + key, "longer than " + std::to_string(maxBytes) + " bytes, got " +
                                   std::to_string(bytes.size())};
    }
    return bytes;
  }

  std::uint32_t Address(const Json& object, const char* key, const std::string& where) {
    const std::string text = Text(object, key, where);
    const wxString wide = wxString::FromUTF8(text);
    // ParseAddress() gives a plain number with no sign of failure used here, so the form is
    // checked beforehand.
    if (!IsWellFormedAddress(wide)) {
      throw Fault{where + key, "expected an address such as 10.0.0.5, got " + Quoted(text)};
    }
    return ParseAddress(wide);
  }
};

SavedZones ReadZones(Reader& r, const Json& z) {
  r.OnlyKeys(z, "zones.", {"form", "zonesPerPage", "pageCount", "holdTime", "zones"});
  SavedZones out;
  const std::string form = r.Text(z, "form", "zones.");
  if (form != kShort && form != kLong) {
    throw Fault{"zones.form", "expected \"short\" or \"long\", got " + Quoted(z["form"])};
  }
  out.longForm = form == kLong;
  ZoneTable& t = out.table;
  // The bounds are those of the count, 1 to 16, so the stored code is 0 to 15 and the subtraction
  // cannot wrap below zero.
  t.zonesPerPageCode =
      static_cast<std::uint16_t>(r.Integer(z, "zonesPerPage", "zones.", 1, 16) - 1);
  if (CarriesPageSettings(out.longForm)) {
    // The unit's own bytes, whatever they are; a restore says what a set
    // cannot carry.
    t.pageCount = static_cast<std::uint8_t>(r.Integer(z, "pageCount", "zones.", 0, 255));
    t.holdTime = static_cast<std::uint8_t>(r.Integer(z, "holdTime", "zones.", 0, 255));
  } else {
    // A number here would be lost on restore without a word, so the short form must say null
    // outright.
    for (const char* key : {"pageCount", "holdTime"}) {
      if (!z[key].is_null()) {
        throw Fault{std::string("zones.") + key,
                    "the short form carries no page settings; expected null"};
      }
    }
  }
  const Json& list = z["zones"];
  const std::size_t count = ZoneCountOf(out.longForm);
  // The form fixes the number of zones, and the list must match it exactly: the loop below indexes
  // both the list and the table by `j` with no further check.
  if (!list.is_array() || list.size() != count) {
    throw Fault{"zones.zones", "expected " + std::to_string(count) + " zones (the " + form +
                                   " form), got " +
                                   (list.is_array() ? std::to_string(list.size()) : Quoted(list))};
  }
  for (std::size_t j = 0; j < count; ++j) {
    const std::string where = "zones.zones[" + std::to_string(j) + "].";
    const Json& e = list[j];
    r.OnlyKeys(e, where, {"location", "flags", "legend"});
    t.location[j] = static_cast<std::uint8_t>(r.Integer(e, "location", where, 0, 255));
    t.flags[j] = static_cast<std::uint8_t>(r.Integer(e, "flags", where, 0, 255));
    StoreLegendBytes(t, j, r.OneByte(e, "legend", where, kMaxLegendLength));
  }
  return out;
}

SavedUnit ReadUnit(Reader& r, const Json& u) {
  r.OnlyKeys(u, "", {"mac", "complete", "missing", "identity", "network", "ntp", "zones"});
  SavedUnit out;
  const std::string mac = r.Text(u, "mac", "");
  if (!ParseHex(mac, ':', out.mac.data(), out.mac.size())) {
    throw Fault{"mac", "expected six hex bytes such as 00:1A:2B:3C:4D:5E, got " + Quoted(mac)};
  }
  const bool complete = r.Boolean(u, "complete", "");
  const Json& missing = u["missing"];
  if (!missing.is_array()) throw Fault{"missing", "expected a list, got " + Quoted(missing)};
  for (const Json& m : missing) {
    // Anything but these two strings is refused, other JSON types included, so the get() below
    // cannot meet a value that is not text.
    if (m != kMissingStatus && m != kMissingZones) {
      throw Fault{"missing", "expected \"status\" or \"zones\", got " + Quoted(m)};
    }
    const std::string name = m.get<std::string>();
    if (std::find(out.missing.begin(), out.missing.end(), name) != out.missing.end()) {
      throw Fault{"missing", "names " + Quoted(m) + " twice"};
    }
    out.missing.push_back(name);
  }
  // "complete" repeats what "missing" says, and an edited file can make them disagree. True needs
  // an empty list, false a list with at least one name.
  if (complete != out.missing.empty()) {
    throw Fault{"complete", complete ? "true, but \"missing\" names what the unit did not answer"
                                     : "false, but \"missing\" is empty"};
  }
  const auto isMissing = [&](const char* what) {
    return std::find(out.missing.begin(), out.missing.end(), what) != out.missing.end();
  };

  const Json& identity = u["identity"];
  r.OnlyKeys(identity, "identity.", {"hostName", "model", "software", "identifier"});
  out.identityHostName = r.Text(identity, "hostName", "identity.");
  out.model = r.Text(identity, "model", "identity.");
  out.software = r.Text(identity, "software", "identity.");
  const std::string id = r.Text(identity, "identifier", "identity.");
  if (!ParseHex(id, 0, out.identifier.data(), out.identifier.size())) {
    throw Fault{"identity.identifier", "expected " + std::to_string(out.identifier.size() * 2) +
                                           " hex digits, got " + Quoted(id)};
  }

  const Json& network = u["network"];
  r.OnlyKeys(network, "network.", {"ipMode", "hostName", "address", "mask", "gateway"});
  if (!network["ipMode"].is_null()) {
    out.ipMode = static_cast<std::uint8_t>(r.Integer(network, "ipMode", "network.", 0, 255));
  }
  out.hostName = r.OneByte(network, "hostName", "network.", announce::kHostNameSize);
  // SaveUnit() stops at the first zero byte, so a saved name never holds one; only a document
  // changed elsewhere can. Let through, it would cut the name short on the unit.
  if (std::find(out.hostName.begin(), out.hostName.end(), 0) != out.hostName.end()) {
    throw Fault{"network.hostName", "holds U+0000, which ends a host name on the wire"};
  }
  out.address = r.Address(network, "address", "network.");
  out.mask = r.Address(network, "mask", "network.");
  out.gateway = r.Address(network, "gateway", "network.");

  const Json& ntp = u["ntp"];
  // The two must agree both ways: null exactly when "missing" names "status". This mirrors
  // SaveUnit(), which fills the servers or adds the name, never both.
  if (ntp.is_null() != isMissing(kMissingStatus)) {
    throw Fault{"ntp", ntp.is_null() ? "null, but \"missing\" does not name \"status\""
                                     : "given, but \"missing\" names \"status\""};
  }
  if (!ntp.is_null()) {
    if (!ntp.is_array() || ntp.size() != status::kServerCount) {
      throw Fault{"ntp", "expected " + std::to_string(status::kServerCount) + " servers, got " +
                             Quoted(ntp)};
    }
    // The optional needs its servers before the loop assigns into them by index; the size check
    // above keeps `k` in range.
    out.ntp.emplace();
    for (std::size_t k = 0; k < ntp.size(); ++k) {
      const std::string where = "ntp[" + std::to_string(k) + "].";
      r.OnlyKeys(ntp[k], where, {"enabled", "addressMode", "address"});
      SavedServer& s = (*out.ntp)[k];
      s.enabled = r.Boolean(ntp[k], "enabled", where);
      s.addressMode = static_cast<std::uint8_t>(r.Integer(ntp[k], "addressMode", where, 0, 255));
      s.address = r.Address(ntp[k], "address", where);
    }
  }

  const Json& zones = u["zones"];
  // Looser than the rule for "ntp": null without the name in "missing" is accepted, because a unit
  // that is no zone display has no zones to miss. Only zones given and also named as missing
  // contradict each other.
  if (!zones.is_null() && isMissing(kMissingZones)) {
    throw Fault{"zones", "given, but \"missing\" names \"zones\""};
  }
  if (!zones.is_null()) out.zones = ReadZones(r, zones);
  return out;
}

}  // namespace

// Never fails: what the scan did not get is recorded by name in `missing`, and the rest is kept.
// The host name is saved twice, as text for the identity and as raw bytes for the network
// settings.
SavedUnit SaveUnit(const FoundUnit& unit, const std::optional<SavedZones>& zones) {
  const AnnounceInfo& a = unit.announce;
  SavedUnit out;
  out.mac = a.mac;
  out.identityHostName = HostNameText(unit);
  out.model = ModelText(unit);
  out.software = FormatVersion(a.softwareVersion).utf8_string();
  out.identifier = a.unitId;
  // Older software leaves the mode unreported, so the announced byte is not taken as a setting.
  if (a.softwareVersion >= announce::kIpModeReportedVersion) out.ipMode = a.ipMode;
  out.hostName = HostNameBytes(a);
  out.address = a.address;
  out.mask = a.subnet;
  out.gateway = a.gateway;
  if (unit.status) {
    out.ntp.emplace();
    for (std::size_t k = 0; k < status::kServerCount; ++k) {
      const NtpServerInfo& s = unit.status->servers[k];
      (*out.ntp)[k] = SavedServer{s.enabled != 0, s.addressMode, s.address};
    }
  } else {
    out.missing.push_back(kMissingStatus);
  }
  // Zones passed for a unit of another type are dropped, and their absence there does not make the
  // backup incomplete.
  if (IsZoneDisplay(a.deviceType)) {
    if (zones) {
      out.zones = zones;
    } else {
      out.missing.push_back(kMissingZones);
    }
  }
  return out;
}

std::string MacOf(const SavedUnit& unit) {
  std::string text;
  for (std::size_t i = 0; i < unit.mac.size(); ++i) {
    if (i) text += ':';
    text += Hex(&unit.mac[i], 1);
  }
  return text;
}

Json FleetBackupDocument(const FleetBackup& backup) {
  // Sorting pointers leaves the caller's backup as it was and copies no unit. They stay valid
  // because `backup.units` does not change before the last use.
  std::vector<const SavedUnit*> order;
  for (const SavedUnit& u : backup.units) order.push_back(&u);
  std::stable_sort(order.begin(), order.end(),
                   [](const SavedUnit* a, const SavedUnit* b) { return a->mac < b->mac; });
  Json doc = Json::object();
  doc["schema"] = kFleetBackupSchema;
  doc["version"] = kFleetBackupVersion;
  Json units = Json::array();
  for (const SavedUnit* u : order) units.push_back(SavedUnitJson(*u));
  doc["units"] = std::move(units);
  return doc;
}

std::string FleetBackupText(const FleetBackup& backup) {
  // dump() with its default handler throws on text that is not valid UTF-8, so the identity
  // strings of a SavedUnit must be UTF-8.
  return FleetBackupDocument(backup).dump(2) + "\n";
}

// On failure `error` is set and `backup` is left untouched, since the units are gathered in a
// local and moved over at the end.
bool ReadFleetBackup(const std::string& text, const std::string& fileName, FleetBackup* backup,
                     std::string* error) {
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::exception& e) {
    // Only error 101, a syntax error, is sure to be a parse_error with a byte position; others,
    // such as a number out of range, report the start of the text. The position counts from 1, so
    // byte 15 becomes offset 14.
    const std::size_t at =
        e.id == 101 ? static_cast<const Json::parse_error&>(e).byte : std::size_t{0};
    // The library's message quotes the bytes it read last, which may be
    // anything; its own words before them are enough.
    std::string why = e.what();
    why = why.substr(0, why.find("; last read"));
    // Drops the library's "[json.exception...] " prefix.
    const std::size_t bracket = why.find("] ");
    if (bracket != std::string::npos) why = why.substr(bracket + 2);
    *error = Printable(fileName) + ": " + TextPosition(text, at > 0 ? at - 1 : 0) +
             ": not valid JSON (" + Printable(why) + ")";
    return false;
  }
  Reader r;
  std::string unitName;
  FleetBackup out;
  // Only Fault is caught below. Each get() in the readers must therefore follow a type check, or
  // the library's own exception would leave this function.
  try {
    r.OnlyKeys(doc, "", {"schema", "version", "units"});
    if (doc["schema"] != kFleetBackupSchema) {
      throw Fault{"schema", std::string("expected \"") + kFleetBackupSchema + "\", got " +
                                Quoted(doc["schema"])};
    }
    const Json& version = doc["version"];
    if (!version.is_number_integer() || version.get<long long>() < 1) {
      throw Fault{"version", "expected a whole number from 1, got " + Quoted(version)};
    }
    if (version.get<long long>() > kFleetBackupVersion) {
      throw Fault{"version", "the document is of version " + Quoted(version) +
                                 ", which needs a later teskctl (this one reads up to version " +
                                 std::to_string(kFleetBackupVersion) + ")"};
    }
    const Json& units = doc["units"];
    if (!units.is_array()) throw Fault{"units", "expected a list of units"};
    for (std::size_t n = 0; n < units.size(); ++n) {
      unitName = "unit " + std::to_string(n + 1);
      // The label is built before ReadUnit() has checked anything, so it tests the types itself.
      // The first unit reads "unit 1 (00:1A:2B:3C:4D:5E)", or just "unit 1" without a text MAC.
      if (units[n].is_object() && units[n].contains("mac") && units[n]["mac"].is_string()) {
        unitName += " (" + units[n]["mac"].get<std::string>() + ")";
      }
      SavedUnit u = ReadUnit(r, units[n]);
      for (const SavedUnit& earlier : out.units) {
        // Compares the parsed bytes, so two spellings that differ only in letter case count as the
        // same unit.
        if (earlier.mac == u.mac) throw Fault{"mac", "a second unit of this MAC"};
      }
      out.units.push_back(std::move(u));
    }
  } catch (const Fault& f) {
    *error = Printable(fileName) + ": " + (unitName.empty() ? "" : Printable(unitName) + ": ") +
             Printable(f.field) + ": " + Printable(f.reason);
    return false;
  }
  std::sort(out.units.begin(), out.units.end(),
            [](const SavedUnit& a, const SavedUnit& b) { return a.mac < b.mac; });
  *backup = std::move(out);
  return true;
}

}  // namespace tesk::ctl
