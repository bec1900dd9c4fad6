// SPDX-License-Identifier: MIT

// What scan and show print: one JSON schema whatever the count, CSV as
// spreadsheets read it, and a table that fits the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string_view>

#include "ctl/csv_format.h"
#include "ctl/json_format.h"
#include "ctl/table_format.h"
#include "protocol/messages.h"
#include "tests/ctl/ctl_units.h"

namespace tesk::ctl {
namespace {

using test::Found;
using test::Named;
using unitwire::Ip;

// Runs made-up units through the JSON, CSV and table writers and checks the text that comes out.
// SyncedByNtp supplies a status with known values, and units without one stand for those that did
// not answer. Keys shows the order of JSON keys, ReadCsv turns CSV back into fields, Width counts
// columns and Inert looks for control characters. The host names in kHostileNames go through both
// the table and JSON, because the two treat them differently: the table escapes them for display,
// while JSON must give back the name as sent.
std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Compared as an ordered list, so a key that moved fails just as a lost one does. The status key
// is there even when no status was asked for, with null as its value.
const std::vector<std::string> kUnitKeys = {
    "hostName",   "mac",         "address",       "subnet",     "gateway",  "ipMode",
    "ipModeCode", "model",       "modelClass",    "deviceType", "software", "bootloader",
    "timeZone",   "repliedFrom", "addressShared", "status"};

// The figures of a server are its address mode, whether it is on, its status, its lock state and
// its address. The first server is on and locked, the third is off but has an address, and the
// other two keep their defaults.
unitwire::StatusFields SyncedByNtp() {
  unitwire::StatusFields s;
  s.syncSource = 1;
  s.locked = 1;
  s.servers[0] = {1, 1, 0x0C, 4, Ip(10, 77, 0, 123)};
  s.servers[2] = {0, 0, 0, 0, Ip(10, 0, 0, 9)};
  return s;
}

TEST(JsonDocument, SameShapeForNoneOneAndMany) {
  std::vector<FoundUnit> units;
  for (std::size_t count : {0, 1, 3}) {
    // The same list grows from 0 to 1 to 3 units. The last MAC byte starts at 1, so the units get
    // 1, 2 and 3.
    while (units.size() < count) {
      units.push_back(Found(Named("clock-" + std::to_string(units.size()),
                                  static_cast<std::uint8_t>(units.size() + 1))));
    }
    for (bool withStatus : {false, true}) {
      const Json doc = UnitsDocument(units, withStatus);
      const std::string what = std::to_string(count) + (withStatus ? " with status" : "");
      EXPECT_EQ(Keys(doc), (std::vector<std::string>{"version", "units"})) << what;
      EXPECT_EQ(doc["version"], kJsonSchemaVersion) << what;
      ASSERT_TRUE(doc["units"].is_array()) << what;
      ASSERT_EQ(doc["units"].size(), count) << what;
      for (const Json& u : doc["units"]) {
        EXPECT_EQ(Keys(u), kUnitKeys) << what;
        // None of these units has answered, so null here says that the status was not asked for. A
        // unit that was asked and stayed silent gets an object.
        EXPECT_EQ(u["status"].is_null(), !withStatus) << what;
      }
    }
  }
}

TEST(JsonDocument, ValuesAsTheWindowShowsThemAndStatusWhetherOrNotAnswered) {
  auto fields = Named("Lobby-Zones", 0x5E, 0x00010003);
  fields.address = Ip(192, 168, 1, 20);
  fields.subnet = Ip(255, 255, 255, 0);
  // The bytes are shown as hexadecimal digits, 02 before the point and 54 after it, which gives
  // 2.54.
  fields.softwareVersion = 0x0254;
  fields.ipMode = 1;
  const std::vector<FoundUnit> units = {Found(fields, SyncedByNtp()), Found(Named("quiet", 2))};
  const Json doc = UnitsDocument(units, true);

  const Json& a = doc["units"][0];
  EXPECT_EQ(a["hostName"], "Lobby-Zones");
  EXPECT_EQ(a["mac"], "00:1A:2B:00:00:5E");
  EXPECT_EQ(a["address"], "192.168.1.20");
  EXPECT_EQ(a["subnet"], "255.255.255.0");
  EXPECT_EQ(a["ipMode"], "DHCP");
  EXPECT_EQ(a["ipModeCode"], 1);
  EXPECT_EQ(a["model"], "Larch TimeZone Display");  // without the window's padding
  EXPECT_EQ(a["modelClass"], "zones");
  EXPECT_EQ(a["software"], "2.54");
  EXPECT_EQ(a["status"]["answered"], true);
  EXPECT_EQ(a["status"]["syncSource"], "NTP");
  EXPECT_EQ(a["status"]["locked"], true);
  // Servers that were not set up are listed too, so the position in the array always tells the
  // server. The ASSERT guards the indexes used below.
  ASSERT_EQ(a["status"]["ntpServers"].size(), 4u);
  const Json& s1 = a["status"]["ntpServers"][0];
  // Servers are numbered from 1 for the reader, one more than the index in the array.
  EXPECT_EQ(s1["server"], 1);
  EXPECT_EQ(s1["enabled"], true);
  EXPECT_EQ(s1["address"], "10.77.0.123");
  EXPECT_EQ(s1["addressMode"], "DHCP");
  // The byte 0x0C as a hexadecimal number, without a prefix or a leading zero.
  EXPECT_EQ(s1["status"], "C");
  EXPECT_EQ(s1["lockState"], "locked");
  // A server that is off still shows the address it holds.
  EXPECT_EQ(a["status"]["ntpServers"][2]["address"], "10.0.0.9");
  EXPECT_EQ(a["status"]["ntpServers"][2]["enabled"], false);

  const Json& b = doc["units"][1];
  // The silent unit has the same keys as the one that answered, so a script can read both alike
  // and look at answered first.
  EXPECT_EQ(Keys(b["status"]), Keys(a["status"]));
  EXPECT_EQ(b["status"]["answered"], false);
  EXPECT_TRUE(b["status"]["syncSource"].is_null());
  // Null and not false, because a unit that said nothing is different from one that reported no
  // lock.
  EXPECT_TRUE(b["status"]["locked"].is_null());
  EXPECT_TRUE(b["status"]["ntpServers"].is_array());
  EXPECT_TRUE(b["status"]["ntpServers"].empty());
}

// Splits CSV text into records of fields, as RFC 4180 reads it.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  // Starts with one record of one empty field, so that back() always has a field to add to.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Taken anew for every character, because adding a field or a record can move the strings and
    // leave an older reference dangling.
    std::string& field = records.back().back();
    if (quoted) {
      // Two quotes inside a quoted field stand for one, and the index skips the second. At the end
      // of \"say \"\"hi\"\"\" the first two of the three quotes give one character and the third
      // closes the field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // Steps over the LF of the pair. A CR or LF alone does not end a record here and is kept as
      // part of the field.
      ++i;
      records.emplace_back(1);
    } else {
      field += c;
    }
  }
  // The line end after the last record has already opened a new one, which is removed here. A
  // record of several empty fields stays, since it has commas.
  if (records.back().size() == 1 && records.back().front().empty()) records.pop_back();
  return records;
}

TEST(Csv, QuotesOnlyWhatNeedsIt) {
  struct Case {
    const char* text;
    const char* field;
  };
  // A CR or LF is quoted even when it stands alone, since some readers take either as the end of a
  // line. Blanks at the ends need no quotes, as they belong to the field.
  const Case cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {" spaced ", " spaced "},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.text;
}

TEST(Csv, HeaderAndRecordsReadBackFieldForField) {
  const std::vector<FoundUnit> units = {Found(Named("Hall, \"east\" wing", 1), SyncedByNtp()),
                                        Found(Named("quiet", 2))};
  for (bool withStatus : {false, true}) {
    const std::string text = UnitsCsv(units, withStatus);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    const auto records = ReadCsv(text);
    ASSERT_EQ(records.size(), 3u) << text;
    // 14 columns of the unit, 4 of its status and 7 for each of four servers make 46. The silent
    // unit must have as many fields as the one that answered.
    const std::size_t columns = withStatus ? 14 + 4 + 4 * 7 : 14;
    for (const auto& r : records) EXPECT_EQ(r.size(), columns) << text;
    EXPECT_EQ(records[0][0], "hostName");
    EXPECT_EQ(records[1][0], "Hall, \"east\" wing");
    EXPECT_EQ(records[1][1], "00:1A:2B:00:00:01");
    if (!withStatus) continue;
    // The servers start at 14 + 4 = 18. The fourth starts at 18 + 3 * 7 = 39 and ends at 45, so 44
    // and 45 are its last two columns.
    EXPECT_EQ(records[0][18], "ntp1.enabled");
    EXPECT_EQ(records[0][44], "ntp4.lockState");
    EXPECT_EQ(records[0][45], "ntp4.lockStateCode");
    EXPECT_EQ(records[1][14], "true");
    EXPECT_EQ(records[1][19], "10.77.0.123");
    EXPECT_EQ(records[2][14], "false");
    EXPECT_EQ(records[2][19], "") << "a unit that did not answer has no servers";
  }
  EXPECT_EQ(ReadCsv(UnitsCsv({}, true)).size(), 1u) << "the header alone";
}

// Counts the bytes that begin a character, as UTF-8 continuation bytes have the form 10xxxxxx. The
// two bytes C3 BC count as one, which fits the host names here, where each byte becomes one
// character of one column.
std::size_t Width(const std::string& line) {
  std::size_t n = 0;
  for (unsigned char c : line) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(Table, EveryLineFitsTheTerminal) {
  auto widest = Named(std::string(32, 'W'), 1);
  widest.address = Ip(255, 255, 255, 255);
  widest.softwareVersion = 0x0100;  // "Not reported", the longest mode name
  auto eightBit = Named("Z\xFCrich-Uhr-mit-sehr-langem-Namen", 2);
  unitwire::StatusFields all = SyncedByNtp();
  // Fills every server with wide values: an address of 15 characters, a status of two digits and
  // the lock state 3, shown as unlocked.
  for (auto& s : all.servers) s = {2, 1, 0xFF, 3, Ip(255, 255, 255, 255)};
  const std::vector<FoundUnit> units = {Found(widest, all), Found(eightBit), Found(Named("a", 3))};

  for (const std::string& text : {UnitsTable(units, true), UnitsTable(units, false),
                                  UnitDetails(units[0], true), UnitDetails(units[1], true)}) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      EXPECT_LE(Width(line), kTableWidth) << "\"" << line << "\"";
    }
  }
  const std::string table = UnitsTable(units, false);
  // A long name keeps 17 characters and gets a tilde, 18 columns in all, before the blank and the
  // MAC.
  EXPECT_NE(table.find(std::string(17, 'W') + "~ 00:1A:2B:00:00:01"), std::string::npos) << table;
  // The cut counts characters and not bytes: the 17 characters kept here take 18 bytes, and no
  // character is split.
  EXPECT_NE(table.find("Z\xC3\xBCrich-Uhr-mit-se~"), std::string::npos) << table;
  EXPECT_NE(UnitsTable({units[1]}, true).find("status: not answering"), std::string::npos);
}

// Host names a unit may send that a terminal would act on: each is shown
// escaped, and the columns after it stay where the header puts them.
struct HostileName {
  const char* what;
  std::string bytes;    // as the unit sends them
  std::string escaped;  // as the table shows them
};

const HostileName kHostileNames[] = {
    {"ESC [2J clears the screen", "a\x1b[2Jb", "a\\x1b[2Jb"},
    {"a C1 CSI",
     "x\x9b"
     "31mred",
     "x\\u009b31mred"},
    {"a newline", "two\nrows", "two\\x0arows"},
    {"a carriage return", "over\rwrite", "over\\x0dwrite"},
    {"OSC sets the title", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
    {"DEL", "rub\x7fout", "rub\\x7fout"},
    {"a backslash, so that an escape cannot be forged", "C:\\x1b", "C:\\\\x1b"},
};

// No byte that a terminal takes as a control, other than the line ends.
bool Inert(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8, and some terminals act on them as on ESC
    // sequences. C2 9B is therefore found here, while C2 A0 and above, or C3 A9, are let through.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      return false;
    }
  }
  return true;
}

TEST(Table, EscapesControlCharactersOfHostNamesAndKeepsTheColumns) {
  for (const HostileName& n : kHostileNames) {
    SCOPED_TRACE(n.what);
    const std::vector<FoundUnit> units = {Found(Named(n.bytes, 7), SyncedByNtp())};
    const std::string table = UnitsTable(units, true);
    const std::string details = UnitDetails(units[0], true);
    EXPECT_TRUE(Inert(table)) << table;
    EXPECT_TRUE(Inert(details)) << details;
    EXPECT_NE(table.find(n.escaped), std::string::npos) << table;
    // The line break right after the name shows that the details give it in full.
    EXPECT_NE(details.find("Host name:    " + n.escaped + "\n"), std::string::npos) << details;

    std::istringstream lines(table);
    std::string header, row;
    ASSERT_TRUE(std::getline(lines, header));
    ASSERT_TRUE(std::getline(lines, row));
    // The names are pure ASCII once escaped, so the byte position found is also the column. A
    // newline left raw in a name would push the MAC onto a later line and fail here.
    EXPECT_EQ(row.find("00:1A:2B:00:00:07"), header.find("MAC")) << header << "\n" << row;
  }

  // Escaped, a name of 32 controls is four times as wide: it is cut like
  // any other long name.
  const std::vector<FoundUnit> wide = {Found(Named(std::string(32, '\x1b'), 8))};
  // 32 controls of four characters each make 128. The 17 that are kept are four whole escapes and
  // the backslash of the fifth, followed by the tilde.
  const std::string table = UnitsTable(wide, false);
  EXPECT_TRUE(Inert(table));
  EXPECT_NE(table.find("\\x1b\\x1b\\x1b\\x1b\\~ 00:1A:2B:00:00:08"), std::string::npos) << table;
}

TEST(JsonDocument, HostNamesWithControlCharactersRoundTripThroughAParser) {
  for (const HostileName& n : kHostileNames) {
    SCOPED_TRACE(n.what);
    const FoundUnit unit = Found(Named(n.bytes, 7));
    // dump(2) breaks lines for its layout, so a newline is not counted below. One left raw inside
    // a name would still be found, because the parser does not accept it in a string.
    const std::string text = UnitsDocument({unit}, false).dump(2);
    // RFC 8259 escapes C0 (DEL and C1 may stand as they are; the man page
    // says that JSON carries names raw).
    EXPECT_EQ(
        std::count_if(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; }),
        0)
        << text;
    const Json back = Json::parse(text);
    EXPECT_EQ(back["units"][0]["hostName"], HostNameText(unit)) << "the name as sent, decoded";
  }
}

TEST(Csv, HostNamesReadBackExactlyWhateverTheyHold) {
  // Covers the separators, the empty name and an ESC, which CSV passes on as it is. Unlike the
  // table, CSV has to return the exact bytes.
  const char* const names[] = {"plain",         "comma, here",  "\"quoted\"", "line\r\nbreak",
                               "lone\nnewline", "lone\rreturn", "\x1b[2J",    ""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::vector<FoundUnit> units = {Found(Named(name, 1)), Found(Named("next", 2))};
    const auto records = ReadCsv(UnitsCsv(units, false));
    // An unquoted line break would show in this count: the name with CR and LF in it would split
    // its record and give four.
    ASSERT_EQ(records.size(), 3u) << "a header and two records";
    EXPECT_EQ(records[1][0], name);
    EXPECT_EQ(records[1][1], "00:1A:2B:00:00:01");
    // The unit after it shows that reading was back in step at the end of the first record.
    EXPECT_EQ(records[2][0], "next");
  }
}

TEST(IpMode, NoCodeWhereTheSoftwareDoesNotReportIt) {
  struct Case {
    const char* what;
    std::uint16_t software;
    bool shortForm;
    std::uint8_t ipMode;
    const char* name;
    // Empty where no mode was reported, which has to come out as null in JSON and as an empty
    // field in CSV.
    std::optional<int> code;
  };
  // The first and third cases stand on either side of the version limit with the same mode byte,
  // 1. The result thus depends on the software and not on the byte, which older units may fill
  // with anything.
  const Case cases[] = {
      {"the first software that reports it", announce::kIpModeReportedVersion, false, 1, "DHCP", 1},
      {"static on current software", 0x0254, false, 0, "Static", 0},
      {"the last software that does not", announce::kIpModeReportedVersion - 1, false, 1,
       "Not reported", std::nullopt},
      {"the byte is not zero but means nothing", 0x0100, false, 2, "Not reported", std::nullopt},
      {"the short announce has no such byte", 0, true, 0, "Not reported", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto fields = Named("clock", 1);
    fields.softwareVersion = c.software;
    fields.shortForm = c.shortForm;
    fields.ipMode = c.ipMode;
    const FoundUnit unit = Found(fields);
    // A copy of the element, so it outlives the temporary document it is taken from.
    const Json u = UnitsDocument({unit}, false)["units"][0];
    EXPECT_EQ(u["ipMode"], c.name);
    if (c.code) {
      EXPECT_EQ(u["ipModeCode"], *c.code);
    } else {
      EXPECT_TRUE(u["ipModeCode"].is_null()) << u["ipModeCode"];
    }
    const auto records = ReadCsv(UnitsCsv({unit}, false));
    ASSERT_EQ(records.size(), 2u);
    // Ties the column number to its name, so that a column added before it fails here and not as a
    // wrong value below.
    ASSERT_EQ(records[0][6], "ipModeCode");
    EXPECT_EQ(records[1][6], c.code ? std::to_string(*c.code) : "");
  }
}

TEST(NtpServers, StatesAreNamedInTheTableAndKeepTheirCodesInJson) {
  struct Case {
    std::uint8_t lockState;
    const char* lockName;
    std::uint8_t addressMode;
    const char* modeName;
  };
  // The codes 200 and 255 have no name of their own and are shown as undef and UNDEF. The number
  // kept in JSON still tells them from 5 and 3, which share these names.
  const Case cases[] = {
      {0, "init", 0, "STATIC"},     {1, "request", 1, "DHCP"},    {2, "good", 2, "MCAST"},
      {3, "unlocked", 0, "STATIC"}, {4, "locked", 1, "DHCP"},     {5, "undef", 3, "UNDEF"},
      {6, "error", 2, "MCAST"},     {200, "undef", 255, "UNDEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lockState) + " " + c.lockName);
    unitwire::StatusFields status = SyncedByNtp();
    status.servers[1] = {c.addressMode, 1, 0x2A, c.lockState, Ip(10, 77, 0, 124)};
    const FoundUnit unit = Found(Named("clock", 1), status);

    const std::string table = UnitsTable({unit}, true);
    // The mode is padded to 7 columns, so DHCP is followed by three blanks and UNDEF by two, and
    // the status starts in the same place on every line.
    const std::string line = "ntp2 on  10.77.0.124     " + std::string(c.modeName) +
                             std::string(7 - std::string_view(c.modeName).size(), ' ') +
                             "status 2A, lock state: " + c.lockName + "\n";
    EXPECT_NE(table.find(line), std::string::npos) << table;
    EXPECT_NE(table.find("sync NTP, locked"), std::string::npos) << table;

    const Json server = UnitsDocument({unit}, true)["units"][0]["status"]["ntpServers"][1];
    EXPECT_EQ(server["lockState"], c.lockName);
    // The code as sent, so a script can tell 200 from 5 although both have the same name.
    EXPECT_EQ(server["lockStateCode"], c.lockState);
    EXPECT_EQ(server["addressMode"], c.modeName);
    EXPECT_EQ(server["addressModeCode"], c.addressMode);
    EXPECT_EQ(server["status"], "2A");
  }
  // A server that is off shows neither its status nor its lock state.
  const std::string off = UnitsTable({Found(Named("clock", 1), SyncedByNtp())}, true);
  // The second server keeps its defaults here. The line break straight after the mode shows that
  // nothing follows it, not even padding.
  EXPECT_NE(off.find("ntp2 off 0.0.0.0         STATIC\n"), std::string::npos) << off;
}

}  // namespace
}  // namespace tesk::ctl
