// SPDX-License-Identifier: MIT

#include "ctl/zones_document.h"

#include <wx/arrstr.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "ctl/printable.h"
#include "protocol/announce.h"
#include "protocol/messages.h"
#include "protocol/zone_rules.h"
#include "units/zone_catalogue.h"

namespace tesk::ctl {
namespace {

const char kShort[] = "short";
const char kLong[] = "long";

const wxArrayString& Catalogue() {
  static const wxArrayString catalogue = BuildZoneCatalogue();
  return catalogue;
}

std::string LocationName(std::uint8_t code) {
  if (code >= Catalogue().size()) return std::string();
  return Catalogue()[code].utf8_string();
}

// Legend bytes to text and back, one character per byte.
std::string LegendText(const ZoneTable& t, std::size_t j) { return OneByteText(LegendBytes(t, j)); }

// The code a location name stands for: a whole catalogue label, or its
// description after "NN - " when only one label carries it.
std::optional<std::uint8_t> CodeOfName(const std::string& name) {
  std::optional<std::uint8_t> found;
  int matches = 0;
  for (std::size_t code = 0; code < Catalogue().size(); ++code) {
    const std::string label = Catalogue()[code].utf8_string();
    if (label == name) return static_cast<std::uint8_t>(code);
    const std::size_t dash = label.find(" - ");
    if (dash != std::string::npos && label.substr(dash + 3) == name) {
      found = static_cast<std::uint8_t>(code);
      ++matches;
    }
  }
  if (matches == 1) return found;
  return std::nullopt;
}

// A value of the document as JSON text, for an error line. JSON escapes the
// C0 controls but writes DEL and the C1 controls as they are; they are
// escaped the same way here, so that a document cannot put a control
// character on the operator's terminal.
std::string Shown(const Json& value) {
  const std::string text = value.dump();
  std::string out;
  out.reserve(text.size());
  char escape[8];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c == 0x7F) {
      out += "\\u007f";
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      std::snprintf(escape, sizeof escape, "\\u%04x", next);
      out += escape;
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The parser's own account of a fault quotes the bytes it read last, which
// need not be UTF-8: shown as Printable shows text, and every byte beyond
// ASCII left after that as \xHH, so that no lone C1 byte gets through.
std::string ParserFault(const char* what) {
  std::string out;
  char escape[8];
  for (const char c : Printable(what)) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

class Reader {
 public:
  Reader(const std::string& fileName, std::string* error) : m_file(fileName), m_error(error) {}

  bool Fail(const std::string& where, const std::string& what) {
    *m_error = m_file + ": " + where + ": " + what;
    return false;
  }

  bool OnlyKeys(const Json& object, const std::string& where,
                std::initializer_list<const char*> keys) {
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; })) {
        const std::string key = Printable(it.key());
        return Fail(where.empty() ? key : where + "." + key, "unknown key");
      }
    }
    return true;
  }

  // An integer in [low, high]; absent or null leaves `value` as it is.
  bool Integer(const Json& object, const char* key, const std::string& where, int low, int high,
               std::uint8_t* value) {
    if (!object.contains(key) || object[key].is_null()) return true;
    const Json& v = object[key];
    if (!v.is_number_integer() || v.get<long long>() < low || v.get<long long>() > high) {
      return Fail(where + key, "expected a whole number from " + std::to_string(low) + " to " +
                                   std::to_string(high) + ", got " + Shown(v));
    }
    *value = static_cast<std::uint8_t>(v.get<int>());
    return true;
  }

 private:
  std::string m_file;
  std::string* m_error;
};

bool ApplyZone(Reader& r, const Json& z, std::size_t j, const ZoneTable& held, bool longForm,
               ZoneTable& table, ZonesGiven& given) {
  const std::uint8_t unitLocation = held.location[j];
  const std::string where = "zones[" + std::to_string(j) + "]";
  if (!z.is_object()) return r.Fail(where, "expected an object");
  if (!r.OnlyKeys(z, where, {"zone", "location", "locationName", "calendar", "flags", "legend"})) {
    return false;
  }
  if (z.contains("zone") &&
      !(z["zone"].is_number_integer() && z["zone"].get<long long>() == static_cast<long long>(j))) {
    return r.Fail(where + ".zone", "expected " + std::to_string(j) +
                                       " (zones are listed in order)" + ", got " +
                                       Shown(z["zone"]));
  }

  std::optional<std::uint8_t> location;
  if (z.contains("location") && !z["location"].is_null()) {
    const Json& v = z["location"];
    // A code beyond the catalogue passes only where the unit holds it
    // already, so a backup of such a unit still restores.
    const bool known =
        v.is_number_integer() && v.get<long long>() >= 0 &&
        (v.get<long long>() < kZoneCatalogueSize || v.get<long long>() == unitLocation);
    if (!known) {
      return r.Fail(where + ".location", "expected a location code from 0 to " +
                                             std::to_string(kZoneCatalogueSize - 1) + ", got " +
                                             Shown(v));
    }
    location = static_cast<std::uint8_t>(v.get<int>());
  }
  if (z.contains("locationName") && !z["locationName"].is_null()) {
    const Json& v = z["locationName"];
    const auto code = v.is_string() ? CodeOfName(v.get<std::string>()) : std::nullopt;
    if (!code) {
      return r.Fail(where + ".locationName",
                    "not a zone of the catalogue (a label such as \"03 - CET/CEST Brussels, "
                    "Frankfurt\", or its text after the number): " +
                        Shown(v));
    }
    if (location && *location != *code) {
      return r.Fail(where, "location " + std::to_string(*location) + " and locationName " +
                               Shown(v) + " name different zones");
    }
    location = code;
  }
  if (location) table.location[j] = *location;
  given.location[j] = location.has_value();

  const bool flagsGiven = z.contains("flags") && !z["flags"].is_null();
  if (!r.Integer(z, "flags", where + ".", 0, 255, &table.flags[j])) return false;
  // The set carries only some bits: others would be lost on the way, unless
  // the unit holds them already (a document as `zones get` wrote it).
  if (flagsGiven && !SetCarriesFlags(table.flags[j]) &&
      (table.flags[j] & ~zones::kSentFlagsMask) != (held.flags[j] & ~zones::kSentFlagsMask)) {
    return r.Fail(where + ".flags", "the set carries only bits 0 and 1 (values 0 to " +
                                        std::to_string(zones::kSentFlagsMask) + "), got " +
                                        std::to_string(table.flags[j]));
  }
  if (z.contains("calendar") && !z["calendar"].is_null()) {
    if (!z["calendar"].is_boolean()) {
      return r.Fail(where + ".calendar", "expected true or false, got " + Shown(z["calendar"]));
    }
    const bool calendar = z["calendar"].get<bool>();
    if (flagsGiven && IsCalendar(table.flags[j]) != calendar) {
      return r.Fail(where + ".calendar",
                    std::string(calendar ? "true" : "false") + " contradicts flags " +
                        std::to_string(table.flags[j]) + ", whose bit 0 is the calendar option");
    }
    // Bit 0, as the dialog's check box sets it; the other bits stay.
    table.flags[j] = WithCalendar(table.flags[j], calendar);
    given.flags[j] = true;
  }
  given.flags[j] = given.flags[j] || flagsGiven;

  if (z.contains("legend") && !z["legend"].is_null()) {
    const Json& v = z["legend"];
    if (!v.is_string()) return r.Fail(where + ".legend", "expected text, got " + Shown(v));
    const wxString text = wxString::FromUTF8(v.get<std::string>());
    if (text.length() > kMaxLegendLength) {
      return r.Fail(where + ".legend", "longer than " + std::to_string(kMaxLegendLength) +
                                           " characters (one byte each): " + Shown(v));
    }
    std::vector<std::uint8_t> bytes;
    std::size_t bad = 0;
    if (!OneByteBytes(v.get<std::string>(), &bytes, &bad)) {
      return r.Fail(where + ".legend",
                    "character " + std::to_string(bad) + " is not one byte (U+0000-U+00FF)");
    }
    // A legend the unit holds already goes back as the window's OK sends
    // it; a new one must be one the form carries unchanged.
    const bool unchanged = bytes == LegendBytes(held, j);
    for (std::size_t i = 0; i < bytes.size() && !unchanged; ++i) {
      if (!LegendByteFitsForm(bytes[i], longForm)) {
        return r.Fail(where + ".legend", "character " + std::to_string(i + 1) +
                                             " is above U+007F, and a short-form display takes "
                                             "7-bit legends only");
      }
    }
    StoreLegendBytes(table, j, bytes);
    // Nothing new was asked of an unchanged legend the form cannot carry,
    // so a read-back holds the unit to none.
    given.legend[j] = !unchanged || LegendFitsForm(bytes, longForm);
  }
  return true;
}

// The document names the unit it came from; sent to another unit it would
// copy one display's pages over another's, which the operator must ask for.
bool CheckIdentity(Reader& r, const Json& doc, const FoundUnit& unit, const ZonesOptions& options) {
  if (options.otherUnit) return true;
  const std::string mac = MacText(unit);
  const std::string name = HostNameText(unit);
  if (doc.contains("mac") && !doc["mac"].is_null()) {
    const Json& v = doc["mac"];
    std::string upper = v.is_string() ? v.get<std::string>() : v.dump();
    for (char& c : upper)
      c = c == '-' ? ':' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper != mac) {
      return r.Fail("mac", "the document is of " + Shown(v) + ", the unit is " + mac +
                               "; give --other-unit to copy it to this unit");
    }
  }
  if (doc.contains("hostName") && !doc["hostName"].is_null() && doc["hostName"] != name) {
    return r.Fail("hostName", "the document is of " + Shown(doc["hostName"]) + ", the unit is \"" +
                                  Printable(name) +
                                  "\"; give --other-unit to copy it to this unit");
  }
  return true;
}

// No set carries the zones per page: a document that asks for another
// value than the unit's would be reported sent and never applied.
bool CheckReadOnly(Reader& r, const Json& doc, const ZoneTable& held) {
  if (!doc.contains("zonesPerPage") || doc["zonesPerPage"].is_null()) return true;
  const Json& v = doc["zonesPerPage"];
  const long long unitValue = held.zonesPerPageCode + 1;
  if (!v.is_number_integer() || v.get<long long>() != unitValue) {
    return r.Fail("zonesPerPage", "read-only: the unit shows " + std::to_string(unitValue) +
                                      " and no set can change it, got " + Shown(v));
  }
  return true;
}

}  // namespace

std::string OneByteText(const std::vector<std::uint8_t>& bytes) {
  wxString text;
  for (const std::uint8_t b : bytes) text += static_cast<wchar_t>(b);
  return text.utf8_string();
}

bool OneByteBytes(const std::string& utf8, std::vector<std::uint8_t>* bytes, std::size_t* badChar) {
  bytes->clear();
  for (const wxUniChar c : wxString::FromUTF8(utf8)) {
    if (c.GetValue() > 0xFF) {
      if (badChar) *badChar = bytes->size() + 1;
      return false;
    }
    bytes->push_back(static_cast<std::uint8_t>(c.GetValue()));
  }
  return true;
}

std::size_t ZoneCount(const FoundUnit& unit) {
  return ZoneCountOf(UsesLongZoneForm(unit.announce.softwareVersion));
}

Json ZonesDocument(const FoundUnit& unit, const ZoneTable& table) {
  const bool longForm = UsesLongZoneForm(unit.announce.softwareVersion);
  Json doc = Json::object();
  doc["version"] = kZonesSchemaVersion;
  doc["mac"] = MacText(unit);
  doc["hostName"] = HostNameText(unit);
  doc["form"] = longForm ? kLong : kShort;
  doc["zonesPerPage"] = table.zonesPerPageCode + 1;
  doc["pageCount"] = longForm ? Json(table.pageCount) : Json();
  doc["holdTime"] = longForm ? Json(table.holdTime) : Json();
  Json list = Json::array();
  for (std::size_t j = 0; j < ZoneCount(unit); ++j) {
    Json z = Json::object();
    z["zone"] = j;
    z["location"] = table.location[j];
    const std::string name = LocationName(table.location[j]);
    z["locationName"] = name.empty() ? Json() : Json(name);
    z["calendar"] = IsCalendar(table.flags[j]);
    z["flags"] = table.flags[j];
    z["legend"] = LegendText(table, j);
    list.push_back(std::move(z));
  }
  doc["zones"] = std::move(list);
  return doc;
}

bool ApplyZonesDocument(const std::string& text, const std::string& fileName, const FoundUnit& unit,
                        ZoneTable& table, std::string* error, const ZonesOptions& options,
                        ZonesGiven* given) {
  ZonesGiven noted;
  Reader r(fileName, error);
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    *error = fileName + ": " + TextPosition(text, e.byte > 0 ? e.byte - 1 : 0) +
             ": not valid JSON (" + ParserFault(e.what()) + ")";
    return false;
  } catch (const Json::exception& e) {
    // Well-formed JSON the parser still cannot hold, such as a number beyond
    // the range of a double.
    *error = fileName + ": not a document teskctl can read (" + ParserFault(e.what()) + ")";
    return false;
  }
  if (!doc.is_object()) return r.Fail("(top)", "expected an object");
  if (!r.OnlyKeys(doc, "",
                  {"version", "mac", "hostName", "form", "zonesPerPage", "pageCount", "holdTime",
                   "zones"})) {
    return false;
  }
  if (doc.contains("version") && doc["version"] != kZonesSchemaVersion) {
    return r.Fail("version", "this teskctl reads version " + std::to_string(kZonesSchemaVersion) +
                                 ", got " + Shown(doc["version"]));
  }
  if (!CheckIdentity(r, doc, unit, options) || !CheckReadOnly(r, doc, table)) return false;
  const bool longForm = UsesLongZoneForm(unit.announce.softwareVersion);
  const char* form = longForm ? kLong : kShort;
  if (!doc.contains("form") || doc["form"] != form) {
    return r.Fail("form", std::string("the unit speaks the ") + form + " form; expected \"" + form +
                              "\", got " + (doc.contains("form") ? Shown(doc["form"]) : "nothing"));
  }
  if (CarriesPageSettings(longForm)) {
    if (!r.Integer(doc, "pageCount", "", zones::kMinPageCount, zones::kMaxPageCount,
                   &table.pageCount) ||
        !r.Integer(doc, "holdTime", "", zones::kMinHoldTime, zones::kMaxHoldTime,
                   &table.holdTime)) {
      return false;
    }
    noted.pageCount = doc.contains("pageCount") && !doc["pageCount"].is_null();
    noted.holdTime = doc.contains("holdTime") && !doc["holdTime"].is_null();
  } else {
    for (const char* key : {"pageCount", "holdTime"}) {
      if (doc.contains(key) && !doc[key].is_null()) {
        return r.Fail(key, "the short form carries no page settings; expected null");
      }
    }
  }
  if (!doc.contains("zones") || !doc["zones"].is_array()) {
    return r.Fail("zones", "expected an array of zones");
  }
  const Json& list = doc["zones"];
  if (list.size() != ZoneCount(unit)) {
    return r.Fail("zones", "expected " + std::to_string(ZoneCount(unit)) + " zones (the " + form +
                               " form), got " + std::to_string(list.size()));
  }
  const ZoneTable held = table;
  for (std::size_t j = 0; j < list.size(); ++j) {
    if (!ApplyZone(r, list[j], j, held, longForm, table, noted)) return false;
  }
  if (given) *given = noted;
  return true;
}

std::vector<Difference> ZoneDifferences(const FoundUnit& unit, const ZoneTable& asked,
                                        const ZonesGiven& given, const ZoneTable& read) {
  const bool longForm = UsesLongZoneForm(unit.announce.softwareVersion);
  std::vector<Difference> out;
  auto differ = [&out](const std::string& field, int askedValue, int heldValue) {
    if (askedValue != heldValue) {
      out.push_back({field, std::to_string(askedValue), std::to_string(heldValue)});
    }
  };
  if (CarriesPageSettings(longForm)) {
    if (given.pageCount) differ("pageCount", asked.pageCount, read.pageCount);
    if (given.holdTime) differ("holdTime", asked.holdTime, read.holdTime);
  }
  for (std::size_t j = 0; j < ZoneCount(unit); ++j) {
    const std::string z = "zones[" + std::to_string(j) + "].";
    if (given.location[j]) differ(z + "location", asked.location[j], read.location[j]);
    if (given.flags[j]) {
      // Bits the set cannot carry were let through only as the unit held
      // them; what the set carried is what it can be held to.
      differ(z + "flags", SentFlags(asked.flags[j]), SentFlags(read.flags[j]));
    }
    if (given.legend[j] && LegendBytes(asked, j) != LegendBytes(read, j)) {
      out.push_back(
          {z + "legend", Shown(Json(LegendText(asked, j))), Shown(Json(LegendText(read, j)))});
    }
  }
  return out;
}

std::string TextPosition(const std::string& text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace tesk::ctl
