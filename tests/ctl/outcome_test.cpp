// SPDX-License-Identifier: MIT

// What a command reports of each unit: the line a person reads, the object
// a script reads, and the exit code both branch on; and the options that
// choose what is acted on and how it is reported.
#include "ctl/outcome.h"

#include <gtest/gtest.h>

#include <vector>

#include "ctl/command_line.h"
#include "ctl/json_format.h"
#include "tests/ctl/ctl_units.h"

namespace tesk::ctl {
namespace {

using test::Found;
using test::Named;

TEST(Outcome, EachVerdictReadsAsItsLineAndItsObject) {
  const FoundUnit unit = Found(Named("clock-7", 7));
  struct Case {
    // Besides labelling the trace, this is the exact text expected in the object's "outcome", so
    // rewording a row's label makes the test fail.
    const char* what;
    // Sets the details that go with the verdict, such as a reason, the seconds or the differences.
    // It does nothing for the verdicts that are expected to read complete without them.
    std::function<void(UnitResult&)> fill;
    Verdict verdict;
    const char* line;
    int exit;
  };
  const Case cases[] = {
      {"sent", [](UnitResult&) {}, Verdict::kSent, "00:1A:2B:00:00:07 clock-7: sent\n", 0},
      {"applied", [](UnitResult&) {}, Verdict::kApplied, "00:1A:2B:00:00:07 clock-7: applied\n", 0},
      {"not applied",
       [](UnitResult& r) {
         // Each entry holds the setting, the value asked for and the value the unit has. Two
         // entries are needed to show that the line joins them with "; " and names the setting
         // again for each.
         r.differences = {{"server 1", "10.0.0.9", "10.0.0.5"}, {"server 3", "off", "10.0.0.6"}};
       },
       Verdict::kNotApplied,
       "00:1A:2B:00:00:07 clock-7: not applied: server 1: asked 10.0.0.9, unit has 10.0.0.5; "
       "server 3: asked off, unit has 10.0.0.6\n",
       1},
      {"refused", [](UnitResult& r) { r.reason = "takes its NTP servers from DHCP"; },
       Verdict::kRefused, "00:1A:2B:00:00:07 clock-7: refused: takes its NTP servers from DHCP\n",
       1},
      {"not answering", [](UnitResult&) {}, Verdict::kNotAnswering,
       "00:1A:2B:00:00:07 clock-7: not answering\n", 1},
      {"back", [](UnitResult& r) { r.seconds = 1.25; }, Verdict::kBack,
       "00:1A:2B:00:00:07 clock-7: back after 1.25 s\n", 0},
      {"not back", [](UnitResult& r) { r.reason = "did not announce again"; }, Verdict::kNotBack,
       "00:1A:2B:00:00:07 clock-7: not back: did not announce again\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh Results for each row, because the exit code covers the whole run: a failure left
    // from an earlier row would spoil the rows that expect 0.
    Results results("set-ntp");
    // Add hands back a reference to the result it stored, so what fill writes after the call still
    // appears in the table and the document.
    c.fill(results.Add(unit, c.verdict));
    EXPECT_EQ(results.Table(), c.line);
    EXPECT_EQ(results.ExitCode(), c.exit);
    const Json doc = results.Document();
    EXPECT_EQ(doc["version"], kJsonSchemaVersion);
    EXPECT_EQ(doc["command"], "set-ntp");
    ASSERT_EQ(doc["results"].size(), 1u);
    const Json& r = doc["results"][0];
    EXPECT_EQ(r["mac"], "00:1A:2B:00:00:07");
    EXPECT_EQ(r["hostName"], "clock-7");
    EXPECT_EQ(r["address"], "10.0.0.7");
    EXPECT_EQ(r["outcome"], c.what);
    // Two for the "not applied" row, none for the others.
    EXPECT_EQ(r["notApplied"].size(), results.All()[0].differences.size());
    // The object's "seconds" is null exactly when the result has no time. Of these rows only
    // "back" sets one, 1.25.
    EXPECT_EQ(r["seconds"].is_null(), !results.All()[0].seconds.has_value());
  }
}

// The failure stands between two verdicts that give 0 on their own, so the test catches an exit
// code taken from the first or the last unit alone. The table must also keep the order in which
// the units were added.
TEST(Outcome, OneFailedUnitFailsTheRunAndEveryUnitIsReported) {
  Results results("reboot");
  results.Add(Found(Named("a", 1)), Verdict::kSent);
  results.Add(Found(Named("b", 2)), Verdict::kNotBack);
  // The time is set through the returned reference and printed with two decimals: 0.5 reads "0.50
  // s".
  results.Add(Found(Named("c", 3)), Verdict::kBack).seconds = 0.5;
  EXPECT_EQ(results.ExitCode(), kExitUnitFailed);
  EXPECT_EQ(results.Document()["results"].size(), 3u);
  EXPECT_EQ(results.Table(),
            "00:1A:2B:00:00:01 a: sent\n00:1A:2B:00:00:02 b: not back\n"
            "00:1A:2B:00:00:03 c: back after 0.50 s\n");
}

// A host name is whatever bytes the unit sends: in a line it must not move
// the cursor; in JSON it keeps its characters, escaped by JSON's own rules.
TEST(Outcome, AUnitsTextCannotReachTheTerminalRaw) {
  // ESC ] 0 ; text BEL is the sequence by which a program sets a terminal's window title, so this
  // name would act on the terminal if it were written as it is.
  const FoundUnit hostile = Found(Named("evil\x1b]0;owned\x07", 9));
  Results results("set-network");
  UnitResult& r = results.Add(hostile, Verdict::kNotApplied);
  // A unit's text has a second way into the line, through the values of a difference. This one
  // carries ESC [2J, which clears the screen.
  r.differences = {{"hostName", "\"x\"", "\"evil\x1b[2J\""}};
  const std::string table = results.Table();
  EXPECT_EQ(table.find('\x1b'), std::string::npos) << table;
  EXPECT_EQ(table.find('\x07'), std::string::npos) << table;
  // The control bytes appear as visible text, a backslash followed by x1b or x07, and the rest of
  // the name stays readable.
  EXPECT_NE(table.find("evil\\x1b]0;owned\\x07: not applied"), std::string::npos) << table;
  // The document holds the name unchanged. Escaping it here as well would give a script the
  // escaped spelling in place of the unit's real name.
  EXPECT_EQ(results.Document()["results"][0]["hostName"], "evil\x1b]0;owned\x07");
}

TEST(Outcome, ADryRunShowsEachDatagramOnALineAndInTheObject) {
  Results results("reboot");
  UnitResult& r = results.Add(Found(Named("clock-4", 4)), Verdict::kWouldSend);
  // The address is held with its first octet in the low byte: 0x0400000A has 0A, 00, 00, 04 from
  // the low end up, which is 10.0.0.4.
  r.datagrams = {Captured{0x0400000A, 11110, false, {0x77, 0x00, 0x00, 0x00}}};
  EXPECT_EQ(results.Table(),
            "00:1A:2B:00:00:04 clock-4: would send to 10.0.0.4 port 11110, 4 bytes: 77000000\n");
  const Json d = results.Document()["results"][0]["datagrams"][0];
  EXPECT_EQ(d["to"], "10.0.0.4");
  EXPECT_EQ(d["length"], 4);
  EXPECT_EQ(d["broadcast"], false);
  EXPECT_EQ(d["hex"], "77000000");
}

// Puts the program's name in front, as in a real argv, so {"reboot", "u"} is parsed with a count
// of 3. No null pointer follows the last argument, so the parser can rely only on the count. The
// vector is taken by value, which leaves the caller's list as it was.
ParsedCommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "teskctl");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(ActingOptions, ExcludeOtherUnitWaitBackAndJsonResultsAreTaken) {
  const auto excluded = Parse({"reboot", "--all", "--exclude", "lab-*", "--exclude", "spare"});
  ASSERT_TRUE(excluded.invocation) << excluded.err;
  // A repeated --exclude adds to the list in the order given; it does not replace the pattern
  // before it.
  EXPECT_EQ(excluded.invocation->selection.exclude, (std::vector<std::string>{"lab-*", "spare"}));

  const auto copy = Parse({"zones", "set", "wall", "f.json", "--other-unit"});
  ASSERT_TRUE(copy.invocation) << copy.err;
  EXPECT_TRUE(copy.invocation->otherUnit);

  const auto back = Parse({"reboot", "clock-1", "--wait-back", "--timeout", "90"});
  ASSERT_TRUE(back.invocation) << back.err;
  EXPECT_TRUE(back.invocation->waitBack);
  EXPECT_EQ(back.invocation->timeout, std::chrono::seconds(90));

  // The loop takes each list by value, so the format option can be appended to it below. One valid
  // call stands for each acting command.
  for (std::vector<const char*> args : {std::vector<const char*>{"set-network", "u", "--dhcp"},
                                        {"set-ntp", "u", "--server", "1=off"},
                                        {"zones", "set", "u", "f.json"},
                                        {"reboot", "u"},
                                        {"firmware-mode", "u"}}) {
    SCOPED_TRACE(args[0]);
    args.insert(args.end(), {"--format", "json"});
    const auto p = Parse(args);
    ASSERT_TRUE(p.invocation) << p.err;
    EXPECT_EQ(p.invocation->format, Format::kJson);
  }
}

// Every refusal must come without an invocation, with the usage exit code and with a message
// holding the given fragment. The second row shows that --exclude only narrows a choice: alone it
// selects no unit. The third shows that set-ntp, which takes json above, does not take csv.
TEST(ActingOptions, CombinationsThatCannotBeMetAreRefused) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  };
  const Case cases[] = {
      {{"reboot", "u", "--wait-back", "--dry-run"},
       "--wait-back waits for units that were rebooted"},
      {{"reboot", "--exclude", "lab-*"}, "name a unit"},
      {{"set-ntp", "u", "--server", "1=off", "--format", "csv"}, "--format"},
      {{"firmware-mode", "u", "--wait-back"}, "--wait-back"},
  };
  for (const Case& c : cases) {
    // The last argument is part of the trace because two rows start with the same command.
    SCOPED_TRACE(c.args[0] + std::string(" ") + c.args.back());
    const auto p = Parse(c.args);
    EXPECT_FALSE(p.invocation);
    EXPECT_EQ(p.exitCode, kExitUsage);
    EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
  }
}

}  // namespace
}  // namespace tesk::ctl
