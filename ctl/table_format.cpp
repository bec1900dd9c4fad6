// SPDX-License-Identifier: MIT

#include "ctl/table_format.h"

#include "ctl/printable.h"
#include "ctl/unit_fields.h"

namespace tesk::ctl {
namespace {

// Lays out units as text, either as a table with one row each or as labelled lines for a single
// unit. Both forms fetch lists of fields by key, turn each into escaped text with Value, and pad
// the columns with Cell, which counts UTF-8 characters and not bytes. The status lines come from
// SyncLine and ServerLine in both, and the server lines follow only when the unit has a status.
struct Column {
  const char* heading;
  const char* key;  // the field shown
  std::size_t width;
};

// The widths add up to 74, and the five spaces between cells bring a row to 79, which is
// kTableWidth; widening one column means narrowing another.
constexpr Column kColumns[] = {
    {"HOST NAME", "hostName", 18}, {"MAC", "mac", 17},         {"ADDRESS", "address", 15},
    {"IP MODE", "ipMode", 12},     {"CLASS", "modelClass", 7}, {"SW", "software", 5},
};

// In UTF-8 the bytes after a character's first have the form 10xxxxxx.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::size_t Characters(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += IsContinuation(c) ? 0 : 1;
  return n;
}

// The first `count` characters of s.
std::string Prefix(const std::string& s, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The cut falls where character count + 1 begins, so no character is split: for two characters
    // of "aéb" it comes at byte 3, after both bytes of the "é". Continuation bytes skip the
    // increment.
    if (!IsContinuation(static_cast<unsigned char>(s[i])) && seen++ == count) {
      return s.substr(0, i);
    }
  }
  return s;
}

// Every cell passes through here, so that no byte a unit sent reaches the
// terminal raw; the widths are those of the escaped text.
std::string Value(const std::vector<Field>& fields, const char* key) {
  for (const Field& f : fields) {
    if (std::string(f.key) == key) return Printable(FieldText(f.value));
  }
  // A key that no field carries gives an empty cell and no error, so the keys here must match
  // those in unit_fields.cpp.
  return std::string();
}

std::string Row(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ' ';
    line += Cell(cells[i], kColumns[i].width);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

std::string SyncLine(const FoundUnit& unit) {
  if (!unit.status) return "status: not answering";
  const std::vector<Field> s = StatusFields(unit);
  return "sync " + Value(s, "syncSource") + ", " +
         (unit.status->locked != 0 ? "locked" : "not locked");
}

// Reads unit.status without a check, so callers first make sure that it is set. k counts from 0,
// the printed number from 1.
std::string ServerLine(const FoundUnit& unit, std::size_t k) {
  const std::vector<Field> f = ServerFields(unit, k);
  const bool on = unit.status->servers[k].enabled != 0;
  std::string line = "ntp" + std::to_string(k + 1) + " " + Cell(on ? "on" : "off", 3) + " " +
                     Cell(Value(f, "address"), 15) + " " + Cell(Value(f, "addressMode"), 6);
  if (on) line += " status " + Value(f, "status") + ", lock state: " + Value(f, "lockState");
  return line;
}

constexpr char kIndent[] = "    ";

}  // namespace

std::string Cell(const std::string& text, std::size_t width) {
  const std::size_t n = Characters(text);
  // One character is given up for the mark: "1.10.2" in a width of 5 becomes "1.10~".
  if (n > width) return Prefix(text, width - 1) + "~";
  return text + std::string(width - n, ' ');
}

std::string UnitsTable(const std::vector<FoundUnit>& units, bool withStatus) {
  std::vector<std::string> headings;
  for (const Column& c : kColumns) headings.emplace_back(c.heading);
  std::string out = Row(headings);
  for (const FoundUnit& u : units) {
    const std::vector<Field> fields = AnnounceFields(u);
    std::vector<std::string> cells;
    for (const Column& c : kColumns) cells.push_back(Value(fields, c.key));
    out += Row(cells);
    if (!withStatus) continue;
    out += kIndent + SyncLine(u) + "\n";
    if (!u.status) continue;
    for (std::size_t k = 0; k < status::kServerCount; ++k) {
      out += kIndent + ServerLine(u, k) + "\n";
    }
  }
  return out;
}

std::string UnitDetails(const FoundUnit& unit, bool withStatus) {
  struct Label {
    const char* key;
    const char* label;
  };
  static constexpr Label kLabels[] = {
      {"hostName", "Host name"},
      {"mac", "MAC"},
      {"address", "Address"},
      {"subnet", "Subnet"},
      {"gateway", "Gateway"},
      {"ipMode", "IP mode"},
      {"model", "Model"},
      {"modelClass", "Model class"},
      {"deviceType", "Device type"},
      {"software", "Software"},
      {"bootloader", "Bootloader"},
      {"timeZone", "Time zone"},
      {"repliedFrom", "Replied from"},
  };
  const std::vector<Field> fields = AnnounceFields(unit);
  std::string out;
  // The longest label, "Replied from:", has 13 characters, so 14 leaves a space before the value,
  // which is not cut.
  for (const Label& l : kLabels)
    out += Cell(std::string(l.label) + ":", 14) + Value(fields, l.key) + "\n";
  if (!withStatus) return out;
  out += Cell("Status:", 14) + SyncLine(unit) + "\n";
  if (!unit.status) return out;
  for (std::size_t k = 0; k < status::kServerCount; ++k) {
    out += Cell("", 14) + ServerLine(unit, k) + "\n";
  }
  return out;
}

}  // namespace tesk::ctl
