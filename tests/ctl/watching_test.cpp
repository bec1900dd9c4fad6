// SPDX-License-Identifier: MIT

// Watching the fleet without a network: the plugin's threshold ranges, how a
// fleet is judged and reported, the fleet document's expected units, and
// the metrics exposition with its escaping and its atomic file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "ctl/atomic_file.h"
#include "ctl/check_rules.h"
#include "ctl/command_line.h"
#include "ctl/commands.h"
#include "ctl/exporter.h"
#include "ctl/fleet_expectation.h"
#include "ctl/metrics_format.h"
#include "tests/ctl/ctl_units.h"
#include "tests/ctl/fake_session.h"
#include "tests/support/scratch_folder.h"

namespace tesk::ctl {
namespace {

using test::Found;
using test::Named;
using unitwire::Ip;

// Builds a status reply in which only the lock, the source and the first server are set. That
// server is enabled and locked, so a unit made with Status(1) has nothing wrong with it, and a
// case spoils one thing at a time.
unitwire::StatusFields Status(std::uint8_t locked, std::uint8_t source = 1) {
  unitwire::StatusFields s;
  s.syncSource = source;
  s.locked = locked;
  // The second value is the enable flag. 0x0C and 4 come back in the metrics test as server status
  // 12 and lock state 4, so changing them here changes what that test must expect.
  s.servers[0] = {1, 1, 0x0C, 4, Ip(10, 77, 0, 123)};  // enabled and locked
  return s;
}

// A bare "10" means 0 to 10, so -1 alerts as well as 10.5. "10:" has no upper end, "~" takes away
// the lower one, and "@" turns the range round so that values inside it alert.
TEST(ThresholdRange, EachFormAlertsWhereThePluginConventionSays) {
  struct Case {
    const char* text;
    // The ends belong to the range in both senses: 10 and 20 are quiet for "10:20" and alert for
    // "@10:20". Keep the end values in these lists, since they are what catches a comparison that
    // is off by the boundary.
    std::vector<double> alert;
    std::vector<double> quiet;
  } cases[] = {
      {"10", {-1, 10.5, 11}, {0, 5, 10}},
      {"10:", {-5, 9.9}, {10, 11, 1e9}},
      {"~:10", {10.1, 1e9}, {-1e9, 0, 10}},
      {"10:20", {9, 21}, {10, 15, 20}},
      {"@10:20", {10, 15, 20}, {9, 21}},
      {"0", {1, -1}, {0}},
      {"@0", {0}, {1}},
      {"-5:-1", {0, -6}, {-5, -1}},
      {"1.5:2.5", {1, 3}, {1.5, 2.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto range = ParseRange(c.text, &error);
    // The range is dereferenced below, so a failed parse has to leave the test here.
    ASSERT_TRUE(range) << error;
    for (double v : c.alert) EXPECT_TRUE(range->Alerts(v)) << v;
    for (double v : c.quiet) EXPECT_FALSE(range->Alerts(v)) << v;
    // Performance data gives the range back in a form that reads the same.
    const auto again = ParseRange(range->Text(), &error);
    // The text given back need not be spelled like the input. It only has to parse and sort the
    // same values into alert and quiet.
    ASSERT_TRUE(again) << range->Text();
    for (double v : c.alert) EXPECT_TRUE(again->Alerts(v)) << range->Text();
    for (double v : c.quiet) EXPECT_FALSE(again->Alerts(v)) << range->Text();
  }
}

// Two kinds of refusal are told apart. "20:10" is well formed but its start lies past its end, so
// the reason names the start; the others do not read as a range at all. "nan", "inf" and a leading
// blank are listed because strtod and its kin would take them.
TEST(ThresholdRange, MalformedRangesAreRefusedWithTheReason) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"", "expected a range"},     {"@", "expected a range"},   {"ten", "expected a range"},
      {"10:x", "expected a range"}, {"~:", "expected a range"},  {"1:2:3", "expected a range"},
      {"20:10", "start"},           {"nan", "expected a range"}, {"inf", "expected a range"},
      {" 10", "expected a range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(ParseRange(c.text, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// A fleet of three units: two well, one as the case makes it.
struct JudgeCase {
  const char* name;
  // What the scan found, handed to JudgeFleet as it is; an empty list is a valid fleet.
  std::vector<FoundUnit> units;
  CheckOptions options;
  // The plugin's exit code, which must agree with the word in the status line.
  int code;
  std::vector<std::string> lines;  // each a part of one line after the status line, in order
  std::string status;              // a part of the status line
};

// Splits at line feeds. A line feed at the end of the text adds no empty last line, so the size is
// the number of lines printed; an empty text gives an empty vector, on which front() must not be
// called.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(JudgeFleet, EachConditionIsCountedAgainstTheThresholds) {
  const FoundUnit east = Found(Named("east", 1), Status(1));
  const FoundUnit west = Found(Named("west", 2), Status(1));
  const FoundUnit drifting = Found(Named("drifting", 3), Status(0));
  // Found without a status stands for a unit that announced itself but never answered the status
  // question. It counts as not well.
  const FoundUnit silent = Found(Named("silent", 4));
  // The unit itself is locked, so its second server is the only thing that can make it unwell.
  // Reports number servers from 1, which is why index 1 shows up as "NTP server 2".
  unitwire::StatusFields deaf = Status(1);
  deaf.servers[1] = {0, 1, 0, 1, Ip(10, 77, 0, 124)};  // enabled, still requesting
  deaf.servers[2] = {0, 0, 0, 1, Ip(10, 77, 0, 125)};  // off: not judged
  const FoundUnit ntpDown = Found(Named("deaf", 5), deaf);
  // Locked to source 2, so it is well unless the options name the sources they accept.
  const FoundUnit onGps = Found(Named("gps", 6), Status(1, 2));

  CheckOptions plain;
  CheckOptions critical1 = plain;
  std::string e;
  // "0" is the range from 0 to 0, so a single unwell unit is already outside it. The default
  // warning range is exceeded too, and critical has to win.
  critical1.critical = ParseRange("0", &e);
  CheckOptions lenient = plain;
  // With "1" as warning and "2" as critical, one unwell unit is inside both ranges, two are
  // outside the first only, and three would be outside both.
  lenient.warning = ParseRange("1", &e);
  lenient.critical = ParseRange("2", &e);
  CheckOptions three = plain;
  // Two units found against three expected leaves one missing, and a missing unit counts against
  // the same thresholds as an unwell one.
  three.expectCount = 3;
  CheckOptions byMac = plain;
  // The last MAC belongs to none of the units built above. The case that uses this list also finds
  // the GPS unit, so three are found and three expected, yet one is missing: comparing the counts
  // alone would not show it.
  byMac.expectUnits = std::vector<ExpectedUnit>{
      {MacText(east), "east"}, {MacText(west), "west"}, {"00:1A:2B:00:00:99", "attic"}};
  CheckOptions ntpOnly = plain;
  ntpOnly.syncSources = {1};

  const JudgeCase cases[] = {
      {"all well", {east, west}, plain, kCheckOk, {}, "TESK OK - 2 units, 2 locked |"},
      {"one unlocked warns by default",
       {east, west, drifting},
       plain,
       kCheckWarning,
       {"drifting: not locked"},
       "TESK WARNING - 3 units, 2 locked, 1 not well |"},
      {"one unlocked is critical where critical is 0",
       {east, drifting},
       critical1,
       kCheckCritical,
       {"drifting: not locked"},
       "TESK CRITICAL"},
      {"one unwell within lenient thresholds",
       {east, drifting},
       lenient,
       kCheckOk,
       {"drifting: not locked"},
       "TESK OK - 2 units, 1 locked, 1 not well"},
      {"two unwell warn under lenient thresholds",
       {drifting, silent},
       lenient,
       kCheckWarning,
       {"drifting: not locked", "silent: did not answer its status question"},
       "TESK WARNING"},
      {"missing against a count",
       {east, west},
       three,
       kCheckWarning,
       {"1 of 3 expected units missing"},
       "2 of 3 units"},
      {"more than expected is no fault",
       {east, west},
       [] {
         // One expected and two found must give no missing unit, not a negative or wrapped count.
         // The status line still shows the plain figures, "2 of 1 units".
         CheckOptions o;
         o.expectCount = 1;
         return o;
       }(),
       kCheckOk,
       {},
       "2 of 1 units"},
      {"missing against the document, by MAC",
       {east, west, onGps},
       byMac,
       kCheckWarning,
       {"00:1A:2B:00:00:99 attic: missing"},
       "3 of 3 units"},
      {"an enabled server that does not answer",
       {east, ntpDown},
       plain,
       kCheckWarning,
       {"deaf: NTP server 2 (10.77.0.124) enabled and not answering (request)"},
       "1 not well"},
      {"a sync source not expected",
       {east, onGps},
       ntpOnly,
       kCheckWarning,
       {"gps: sync source GPS (2), not one expected"},
       "1 not well"},
      {"any source when none is expected", {east, onGps}, plain, kCheckOk, {}, "TESK OK"},
      {"no unit at all, none expected", {}, plain, kCheckOk, {}, "TESK OK - 0 units"},
  };
  for (const JudgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CheckReport r = JudgeFleet(c.units, c.options);
    EXPECT_EQ(r.code, c.code) << r.text;
    const auto lines = Lines(r.text);
    // The count is exact: the status line and one line for each finding. A finding too many fails
    // here, and the indexing below depends on it.
    ASSERT_EQ(lines.size(), c.lines.size() + 1) << r.text;
    EXPECT_NE(lines[0].find(c.status), std::string::npos) << lines[0];
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_NE(lines[i + 1].find(c.lines[i]), std::string::npos) << lines[i + 1];
    }
  }
}

// Of three units found, one is locked, one is not, and one is silent; a fourth is expected. Unwell
// is therefore 3: the unlocked one, the silent one and the missing one. That lies inside "@3:",
// which makes the result critical.
TEST(JudgeFleet, PerformanceDataFollowsThePluginFormat) {
  // The warning range is left at its default, which appears in the performance data as the 0 after
  // "unwell=3".
  CheckOptions o;
  o.expectCount = 4;
  std::string e;
  o.critical = ParseRange("@3:", &e);
  const CheckReport r = JudgeFleet(
      {Found(Named("a", 1), Status(1)), Found(Named("b", 2), Status(0)), Found(Named("c", 3))}, o);
  const std::string line = Lines(r.text).front();
  // Performance data starts after the separator, which is three characters long with its blanks.
  const std::string perf = line.substr(line.find(" | ") + 3);
  EXPECT_EQ(perf,
            "units=3;;;0;4 locked=1;;;0;3 answered=2;;;0;3 missing=1;;;0;4 ntp_down=0;;;0;3 "
            "unwell=3;0;@3:;0");
  EXPECT_EQ(r.code, kCheckCritical);
  // 'label'=value[UOM];[warn];[crit];[min];[max], space-separated.
  const std::regex datum("[a-z_]+=[0-9]+(;[^; ]*){0,4}");
  // Reading by blanks also proves that no datum has a blank inside it, since a split one would
  // fail the pattern.
  std::istringstream in(perf);
  for (std::string d; in >> d;) EXPECT_TRUE(std::regex_match(d, datum)) << d;
}

// Printed raw, the line feed in the name would start a third line that reads like a healthy
// status. Escaped as \x0a it stays within the finding's own line, so the report has exactly two.
TEST(JudgeFleet, AHostNameWithControlsCannotForgeAStatusLine) {
  const CheckReport r = JudgeFleet({Found(Named("x\nTESK OK - 0 units", 1), Status(0))}, {});
  const auto lines = Lines(r.text);
  ASSERT_EQ(lines.size(), 2u) << r.text;
  EXPECT_NE(lines[1].find("x\\x0aTESK OK"), std::string::npos) << lines[1];
}

// A number is taken as the code itself, from 0 to 255. 256 does not fit the one-byte source and
// must be refused rather than wrap to 0. An empty optional is the refusal.
TEST(SyncSource, ByCodeOrNameRegardlessOfCase) {
  const struct {
    const char* text;
    std::optional<std::uint8_t> source;
  } cases[] = {{"1", 1},     {"ntp", 1},  {"NTP", 1},    {"gps", 2},  {"0", 0},
               {"255", 255}, {"256", {}}, {"other", {}}, {"1.5", {}}, {"", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SyncSourceFromText(c.text), c.source);
  }
}

// MACs come out in upper case, and the duplicate is found although its two spellings differ in
// case. One bad unit refuses the whole document, even after a good one, and the message counts
// units from 1.
TEST(FleetExpectation, ReadsTheMacsAndRefusesWhatItDoesNotKnow) {
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> macs;  // empty with `says` for a refusal
    const char* says;
  } cases[] = {
      {"units with and without identity",
       R"({"schema":"tesk-fleet-backup","version":1,"units":[
            {"mac":"00:1a:2b:3c:4d:5e","identity":{"hostName":"hall"},"network":{}},
            {"mac":"00:1A:2B:3C:4D:5F"}]})",
       {"00:1A:2B:3C:4D:5E", "00:1A:2B:3C:4D:5F"},
       ""},
      {"a unit listed twice is expected once",
       R"({"schema":"tesk-fleet-backup","version":1,"units":[{"mac":"00:1A:2B:3C:4D:5E"},
            {"mac":"00:1a:2b:3c:4d:5e"}]})",
       {"00:1A:2B:3C:4D:5E"},
       ""},
      {"not JSON", "{units", {}, "not a JSON document"},
      {"a zones document", R"({"version":1,"zones":[]})", {}, "not a fleet backup document"},
      {"another schema", R"({"schema":"other","version":1,"units":[]})", {}, "its schema"},
      {"a later version",
       R"({"schema":"tesk-fleet-backup","version":2,"units":[]})",
       {},
       "version 2; this teskctl reads version 1"},
      {"no units", R"({"schema":"tesk-fleet-backup","version":1})", {}, "\"units\" is not a list"},
      {"a unit without a MAC",
       R"({"schema":"tesk-fleet-backup","version":1,"units":[{"mac":"00:1A:2B:3C:4D:5E"},{}]})",
       {},
       "unit 2: no MAC"},
      {"a MAC of the wrong form",
       R"({"schema":"tesk-fleet-backup","version":1,"units":[{"mac":"00-1A-2B-3C-4D-5E"}]})",
       {},
       "unit 1: no MAC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto units = ReadFleetExpectation(c.text, "fleet.json", &error);
    if (c.macs.empty()) {
      ASSERT_FALSE(units);
      // rfind from position 0 matches only at the very start, so this checks that the message
      // opens with the document's name as the caller gave it.
      EXPECT_EQ(error.rfind("fleet.json: ", 0), 0u) << error;
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(units) << error;
    std::vector<std::string> macs;
    for (const ExpectedUnit& u : *units) macs.push_back(u.mac);
    // Compared as a list, so the order of the document counts as well as its content.
    EXPECT_EQ(macs, c.macs);
  }
  std::string error;
  // The table above looks at MACs alone; this checks that the host name is carried over too.
  const auto named = ReadFleetExpectation(
      R"({"schema":"tesk-fleet-backup","version":1,"units":[{"mac":"00:1A:2B:3C:4D:5E",
          "identity":{"hostName":"hall"}}]})",
      "f", &error);
  ASSERT_TRUE(named) << error;
  EXPECT_EQ(named->front().hostName, "hall");
}

// Only the backslash, the double quote and the line feed are escaped, and tab and escape
// characters pass unchanged. In the last case a backslash followed by the letter n must have its
// backslash doubled, or a reader would take the pair for a line feed.
TEST(MetricsText, LabelValuesEscapeWhatTheFormatAsks) {
  const struct {
    const char* raw;
    const char* written;
  } cases[] = {{"plain", "plain"},
               {"back\\slash", "back\\\\slash"},
               {"say \"hi\"", "say \\\"hi\\\""},
               {"two\nlines", "two\\nlines"},
               {"tab\tand \x1b[2J", "tab\tand \x1b[2J"},
               {"\\n", "\\\\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(LabelValue(c.raw), c.written);
  }
}

// The samples of `name` in `text`, as "labels value" lines.
std::vector<std::string> Samples(const std::string& text, const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& l : Lines(text)) {
    // The name must be followed by a brace or a blank, so a family whose name merely begins with
    // this one is not picked up. Comment lines start with "#" and never match.
    if (l.rfind(name + "{", 0) == 0 || l.rfind(name + " ", 0) == 0) {
      // What is kept starts right after the name, so a sample without labels keeps its leading
      // blank: hence " 2" and not "2" in the expectations below.
      found.push_back(l.substr(name.size()));
    }
  }
  return found;
}

TEST(MetricsText, UnitsAreKeyedByMacAndAnUnknownValueHasNoSample) {
  unitwire::AnnounceFields named = Named("hall \"east\"\nwing", 1);
  // The high byte goes before the point and the low byte is written as hex digits, so 0x0254 reads
  // "2.54".
  named.softwareVersion = 0x0254;
  const FoundUnit answered = Found(named, Status(0, 2));
  const FoundUnit silent = Found(Named("attic", 2));
  FoundUnit twin = Found(Named("twin", 1), Status(1));  // the first one's MAC
  twin.source = Ip(10, 0, 0, 77);
  ScanFacts facts;
  facts.durationSeconds = 1.25;
  const std::string text = MetricsText({answered, silent, twin}, facts);
  const std::string m1 = "mac=\"" + MacText(answered) + "\"";
  const std::string m2 = "mac=\"" + MacText(silent) + "\"";

  // Three units go in and two come out, because the twin repeats the first one's MAC. Writing both
  // would give two samples with the same key.
  ASSERT_EQ(Samples(text, "tesk_unit_info").size(), 2u) << text;
  EXPECT_EQ(Samples(text, "tesk_unit_info")[0],
            "{" + m1 + ",host_name=\"hall \\\"east\\\"\\nwing\",model=\"" + ModelText(answered) +
                "\",software=\"2.54\"} 1");
  // The silent unit is written here with 0, but is absent from the lock and source samples below:
  // a 0 there would claim that it is unlocked, which nobody knows.
  EXPECT_EQ(Samples(text, "tesk_unit_status_answered"),
            (std::vector<std::string>{"{" + m1 + "} 1", "{" + m2 + "} 0"}));
  // The first unit is unlocked and its twin is locked, so a 1 here would mean that the twin's
  // values had replaced the first one's.
  EXPECT_EQ(Samples(text, "tesk_unit_locked"), std::vector<std::string>{"{" + m1 + "} 0"});
  EXPECT_EQ(Samples(text, "tesk_unit_sync_source"), std::vector<std::string>{"{" + m1 + "} 2"});
  const auto enabled = Samples(text, "tesk_unit_ntp_server_enabled");
  ASSERT_EQ(enabled.size(), 4u);
  EXPECT_EQ(enabled[0], "{" + m1 + ",server=\"1\"} 1");
  EXPECT_EQ(enabled[1], "{" + m1 + ",server=\"2\"} 0");
  EXPECT_EQ(Samples(text, "tesk_unit_ntp_server_lock_state")[0], "{" + m1 + ",server=\"1\"} 4");
  EXPECT_EQ(Samples(text, "tesk_unit_ntp_server_status")[0], "{" + m1 + ",server=\"1\"} 12");
  // Counts distinct MACs, not announcements; the sample after it counts the MACs that were shared.
  EXPECT_EQ(Samples(text, "tesk_scan_units_found"), std::vector<std::string>{" 2"});
  EXPECT_EQ(Samples(text, "tesk_scan_shared_macs"), std::vector<std::string>{" 1"});
  EXPECT_EQ(Samples(text, "tesk_scan_duration_seconds"), std::vector<std::string>{" 1.250000"});
  // Where the system does not count what it dropped, no number claims there
  // was nothing.
  EXPECT_TRUE(Samples(text, "tesk_datagrams_dropped_total").empty());
  // The exposition says in a comment why the family is absent, so that a reader of the file can
  // tell it from an oversight.
  EXPECT_NE(text.find("# tesk_datagrams_dropped_total is not written"), std::string::npos);
  // Where it does, the count is a counter, declared as one.
  ScanFacts counted = facts;
  counted.datagramsDropped = 17;
  const std::string withDrops = MetricsText({answered, silent, twin}, counted);
  EXPECT_EQ(Samples(withDrops, "tesk_datagrams_dropped_total"), std::vector<std::string>{" 17"});
  EXPECT_NE(withDrops.find("# TYPE tesk_datagrams_dropped_total counter\n"), std::string::npos);
  EXPECT_NE(text.find("# " + MacText(answered) + " is announced by more than one unit"),
            std::string::npos);
  // Every family is declared once, before its samples.
  for (const char* family : {"tesk_unit_info", "tesk_unit_locked", "tesk_scan_units_found"}) {
    SCOPED_TRACE(family);
    const std::size_t type = text.find(std::string("# TYPE ") + family + " gauge\n");
    ASSERT_NE(type, std::string::npos);
    // Starting one past the first hit finds only a second declaration. The blank after the name
    // keeps longer family names out.
    EXPECT_EQ(text.find(std::string("# TYPE ") + family + " ", type + 1), std::string::npos);
    // The line feed ties the search to the start of a line, so the name inside the TYPE line
    // itself is not taken for a sample.
    EXPECT_LT(type, text.find(std::string("\n") + family));
  }
}

// The metrics file itself is each system's: metrics_file_*_test.cpp.

TEST(WatchingCommandLine, ACheckRefusedIsUnknownOnStandardOutput) {
  const struct {
    const char* name;
    std::vector<const char*> args;
    const char* says;
  } cases[] = {
      {"a bad range", {"check", "--warning", "5:1"}, "--warning \"5:1\": the start"},
      {"an unknown option", {"check", "--bogus"}, "unknown option '--bogus'"},
      {"both expectations", {"check", "--expect", "3", "--expect-file", "f"}, "give one"},
      {"a count that is none", {"check", "--expect", "-1"}, "--expect \"-1\""},
      {"a source that is none", {"check", "--sync-source", "sundial"}, "--sync-source"},
      {"a value missing", {"check", "--critical"}, "--critical needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> argv = {"teskctl"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ParsedCommandLine p = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    // A refused check fills both texts: the output carries the plugin's status line and the error
    // text carries the same reason. The exit code is the plugin's unknown, not the usage code that
    // other commands give.
    EXPECT_FALSE(p.invocation);
    EXPECT_EQ(p.exitCode, kCheckUnknown);
    EXPECT_EQ(p.out.rfind("TESK UNKNOWN - ", 0), 0u) << p.out;
    EXPECT_NE(p.out.find(c.says), std::string::npos) << p.out;
    EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
  }
}

// The document's name is the operator's, escaped once where the plugin's
// line and the message quote it: escaped twice, a control character would
// read as a backslash and its letters, and a backslash as two; not at all,
// a control character would reach the monitoring system's log as it is.
TEST(WatchingCommands, AnExpectedFleetThatCannotBeReadIsUnknownAndNamedAsGiven) {
  test::ScratchFolder scratch;
  ASSERT_FALSE(scratch.Folder().empty());
  // A name with a backslash in it: on Windows, a folder and the file in it.
  std::filesystem::create_directory(scratch.Path("a"));
  const std::string unfit = scratch.Write("a\\fleet.json", "{units");
  std::string unfitShown;
  // Doubles every backslash of the path, including those of the scratch folder itself where the
  // system uses them as separators.
  for (const char c : unfit) unfitShown += c == '\\' ? std::string("\\\\") : std::string(1, c);
  const struct {
    const char* name;
    std::string file;
    std::string said;  // how the line begins after "TESK UNKNOWN - " and "teskctl: "
  } cases[] = {
      {"a control character", "no-such\x1b[2J.json", "no-such\\x1b[2J.json: cannot be read: "},
      {"a backslash", "no-such\\fleet.json", "no-such\\\\fleet.json: cannot be read: "},
      {"a document that is no fleet's", unfit, unfitShown + ": not a JSON document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const char* argv[] = {"teskctl", "check", "--expect-file", c.file.c_str()};
    // Parsing succeeds although the document is missing or unfit; the file's content is judged
    // only when the command runs.
    const ParsedCommandLine p = ParseCommandLine(4, argv);
    ASSERT_TRUE(p.invocation) << p.err;
    test::FakeSession session({});
    std::ostringstream out, err;
    Console console{out, err, nullptr};
    EXPECT_EQ(RunOn(*p.invocation, console, session), kCheckUnknown);
    EXPECT_EQ(out.str().rfind("TESK UNKNOWN - " + c.said, 0), 0u) << out.str();
    EXPECT_EQ(err.str().rfind("teskctl: " + c.said, 0), 0u) << err.str();
    // The document is read before anything is asked of the fleet, so a check that cannot be judged
    // puts nothing on the wire.
    EXPECT_TRUE(session.Sent().empty());
  }
}

TEST(WatchingCommandLine, ChecksAndMetricsTakeEveryUnitByDefault) {
  const char* check[] = {"teskctl",    "check", "--expect",      "12",  "--warning",     "1",
                         "--critical", "3:",    "--sync-source", "ntp", "--sync-source", "2"};
  const ParsedCommandLine p = ParseCommandLine(12, check);
  ASSERT_TRUE(p.invocation) << p.err;
  EXPECT_EQ(p.invocation->command, Command::kCheck);
  EXPECT_EQ(p.invocation->check.expectCount, 12u);
  // "1" alerts above 1, while "3:" alerts below 3. The value 2 therefore alerts under both, and 1
  // is quiet under the warning range.
  EXPECT_TRUE(p.invocation->check.warning->Alerts(2));
  EXPECT_FALSE(p.invocation->check.warning->Alerts(1));
  EXPECT_TRUE(p.invocation->check.critical->Alerts(2));
  // The option may be repeated and its values add up in the order given, a name and a code alike:
  // "ntp" gives 1 and "2" gives 2.
  EXPECT_EQ(p.invocation->check.syncSources, (std::vector<std::uint8_t>{1, 2}));

  const char* metrics[] = {"teskctl", "metrics", "-o", "/var/lib/node/tesk.prom", "--match", "h*"};
  const ParsedCommandLine m = ParseCommandLine(6, metrics);
  ASSERT_TRUE(m.invocation) << m.err;
  EXPECT_EQ(m.invocation->command, Command::kMetrics);
  EXPECT_EQ(m.invocation->outputFile, "/var/lib/node/tesk.prom");
  EXPECT_EQ(m.invocation->selection.match, "h*");
  // Only a check speaks the plugin's exit codes.
  const char* bad[] = {"teskctl", "metrics", "--bogus"};
  EXPECT_EQ(ParseCommandLine(3, bad).exitCode, kExitUsage);
}

}  // namespace
}  // namespace tesk::ctl

namespace tesk::ctl {
namespace {

// A port alone means loopback. Otherwise the address must be four numbers of at most 255, with no
// host name and no IPv6 form. Ports run from 1 to 65535, so 0 and 65536 are the first values
// refused on either side.
TEST(ExporterListen, AnAddressAndPortOrAPortOnThisMachineOnly) {
  const struct {
    const char* text;
    const char* address;  // empty: refused
    std::uint16_t port;
  } cases[] = {
      {"9732", "127.0.0.1", 9732},
      {"127.0.0.1:9100", "127.0.0.1", 9100},
      {"0.0.0.0:80", "0.0.0.0", 80},
      {"10.77.0.5:65535", "10.77.0.5", 65535},
      {"", "", 0},
      {":9732", "", 0},
      {"10.77.0.5:", "", 0},
      {"10.77.0.5:0", "", 0},
      {"10.77.0.5:65536", "", 0},
      {"plant-ws:9732", "", 0},
      {"10.77.0.5:97x2", "", 0},
      {"10.77.0.256:9732", "", 0},
      {"[::1]:9732", "", 0},
      {"10.77.0.5:-1", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto listen = ParseListen(c.text, &error);
    // An empty address marks a refusal, whose message must quote the operator's text unchanged.
    if (std::string(c.address).empty()) {
      EXPECT_FALSE(listen);
      EXPECT_NE(error.find("--listen \"" + std::string(c.text) + "\""), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(listen) << error;
    EXPECT_EQ(listen->address, c.address);
    EXPECT_EQ(listen->port, c.port);
  }
}

TEST(ExporterListen, TheCommandLineKeepsToLoopbackAndTakesAnInterval) {
  const char* plain[] = {"teskctl", "exporter"};
  const ParsedCommandLine p = ParseCommandLine(2, plain);
  ASSERT_TRUE(p.invocation) << p.err;
  EXPECT_EQ(p.invocation->command, Command::kExporter);
  EXPECT_EQ(p.invocation->listen.address, "127.0.0.1");
  // Without the option, the interval is five seconds; the comparison holds whichever duration unit
  // the field uses.
  EXPECT_EQ(p.invocation->minInterval, std::chrono::seconds(5));

  const char* given[] = {"teskctl",        "exporter",       "--listen",
                         "10.77.0.5:9100", "--min-interval", "0"};
  const ParsedCommandLine g = ParseCommandLine(6, given);
  ASSERT_TRUE(g.invocation) << g.err;
  EXPECT_EQ(g.invocation->listen.address, "10.77.0.5");
  // Zero is a valid interval and must not be mistaken for a missing one and replaced by the
  // default.
  EXPECT_EQ(g.invocation->minInterval, std::chrono::milliseconds(0));

  // The value begins with a dash, yet it must be taken as the option's value and refused as such,
  // so that the message can quote it.
  const char* bad[] = {"teskctl", "exporter", "--min-interval", "-1"};
  const ParsedCommandLine b = ParseCommandLine(4, bad);
  EXPECT_FALSE(b.invocation);
  EXPECT_EQ(b.exitCode, kExitUsage);
  EXPECT_NE(b.err.find("--min-interval \"-1\""), std::string::npos) << b.err;
}

}  // namespace
}  // namespace tesk::ctl
