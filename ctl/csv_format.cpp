// SPDX-License-Identifier: MIT

#include "ctl/csv_format.h"

#include "ctl/unit_fields.h"

namespace tesk::ctl {
namespace {

// Writes units as CSV text in which the header and the records line up column by column.
// UnitsCsv() takes the names from a blank unit and the cells from real ones, both through the same
// field functions, and hands each row to AppendRecord(), which quotes cells with CsvField().
// Header() and RecordFields() must call those functions in the same order, or values land under
// the wrong names.
constexpr char kRecordEnd[] = "\r\n";

// The fields of one record, named as the header names them.
std::vector<Field> RecordFields(const FoundUnit& unit, bool withStatus) {
  std::vector<Field> fields = AnnounceFields(unit);
  if (!withStatus) return fields;
  for (Field& f : StatusFields(unit)) fields.push_back(std::move(f));
  for (std::size_t k = 0; k < status::kServerCount; ++k) {
    for (Field& f : ServerFields(unit, k)) fields.push_back(std::move(f));
  }
  return fields;
}

// Server fields repeat their keys; the header tells them apart by number.
std::vector<std::string> Header(bool withStatus) {
  const FoundUnit blank;
  std::vector<std::string> names;
  for (const Field& f : AnnounceFields(blank)) names.emplace_back(f.key);
  if (!withStatus) return names;
  for (const Field& f : StatusFields(blank)) names.emplace_back(f.key);
  for (std::size_t k = 0; k < status::kServerCount; ++k) {
    for (const Field& f : ServerFields(blank, k)) {
      // `k` counts from 0 and the names from 1, so k = 0 gives the ntp1 columns.
      names.push_back("ntp" + std::to_string(k + 1) + "." + f.key);
    }
  }
  return names;
}

void AppendRecord(std::string& out, const std::vector<std::string>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    out += CsvField(cells[i]);
  }
  out += kRecordEnd;
}

}  // namespace

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // The extra quote goes in ahead of the original: 5" x comes out as "5"" x".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string UnitsCsv(const std::vector<FoundUnit>& units, bool withStatus) {
  std::string out;
  AppendRecord(out, Header(withStatus));
  for (const FoundUnit& u : units) {
    std::vector<std::string> cells;
    for (const Field& f : RecordFields(u, withStatus)) cells.push_back(FieldText(f.value));
    AppendRecord(out, cells);
  }
  return out;
}

}  // namespace tesk::ctl
