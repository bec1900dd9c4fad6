// SPDX-License-Identifier: MIT

// The command line as a script or an operator types it: every fault is
// refused with a message naming the argument, before anything is sent.
#include "ctl/command_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "ctl/message_stream.h"
#include "ctl/run_guard.h"
#include "tests/support/invocation_text.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk::ctl {
namespace {

using unitwire::Ip;

// The program name goes first, as main would receive it, so even an empty list gives a count of 1.
// The vector is taken by value, which leaves the caller's case unchanged. No null pointer follows
// the last argument, so the parser must go by the count.
ParsedCommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "teskctl");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, RefusesBadInputNamingTheArgument) {
  struct Case {
    std::vector<const char*> args;
    const char* named;  // what the message must contain
  };
  // Each entry breaks one rule. The long host name is 26 letters and 7 digits, 33 in all, one over
  // the limit. Server 2 counts as given twice even though the two values differ, and a UNIT
  // written like a dotted address is held to the address rules instead of being taken for a host
  // name.
  const Case cases[] = {
      {{"scan", "--to", "10.77.1"}, "--to \"10.77.1\": not an IPv4 address"},
      {{"scan", "--to", "10.77.1.256"}, "--to \"10.77.1.256\""},
      {{"scan", "--to", "a.b.c.d"}, "--to \"a.b.c.d\""},
      {{"scan", "--to", "1.2.3.4.5"}, "--to \"1.2.3.4.5\""},
      {{"reboot", "10.0.0.300"}, "UNIT \"10.0.0.300\": not an IPv4 address"},
      {{"reboot", "1..2.3"}, "UNIT \"1..2.3\""},
      {{"set-network", "u", "--static", "--ip", "192.168.1"}, "--ip \"192.168.1\""},
      {{"set-network", "u", "--static", "--mask", "255.255.255.0x"}, "--mask \"255.255.255.0x\""},
      {{"set-network", "u", "--static", "--gateway", "-1.0.0.1"}, "--gateway \"-1.0.0.1\""},
      {{"set-network", "u", "--ip", "10.0.0.1"}, "give --static with them"},
      {{"set-network", "u", "--hostname", "abcdefghijklmnopqrstuvwxyz0123456"},
       "33 characters, the unit's field holds 32"},
      {{"set-network", "u", "--hostname", "Z\xC3\xBCrich"}, "only ASCII"},
      {{"set-network", "u"}, "nothing to set"},
      {{"set-ntp", "u"}, "nothing to set"},
      {{"set-ntp", "u", "--server", "5=10.0.0.1"}, "--server \"5=10.0.0.1\": expected N=ADDRESS"},
      {{"set-ntp", "u", "--server", "1:10.0.0.1"}, "--server \"1:10.0.0.1\""},
      {{"set-ntp", "u", "--server", "1=10.0.0"}, "--server 1 \"10.0.0\": not an IPv4 address"},
      {{"set-ntp", "u", "--server", "2=off", "--server", "2=10.0.0.1"}, "server 2 is given twice"},
      {{"reboot"}, "name a unit"},
      {{"reboot", "u", "--all"}, "--all selects every unit"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine p = Parse(c.args);
    // Labels a failure with the subcommand. front() needs at least one argument, which every case
    // in this table has.
    const std::string line = c.args.front() + std::string(" ") + c.named;
    EXPECT_FALSE(p.invocation) << line;
    EXPECT_EQ(p.exitCode, kExitUsage) << line;
    // Only a part of the message is compared here; the next test compares whole messages.
    EXPECT_NE(p.err.find(c.named), std::string::npos) << line << "\n  got: " << p.err;
  }
}

// What the parser itself finds (an unknown word, a missing value) and every
// value teskctl checks, each refused in one line of teskctl's own: the
// whole message is compared, so the library's wording cannot creep back.
TEST(CommandLine, RefusesInItsOwnWordsWithOneLine) {
  struct Case {
    // The label is a field of its own because the first case has no arguments, so there is no
    // front() to take one from.
    const char* what;
    std::vector<const char*> args;
    const char* message;  // the whole of standard error
  };
  // The help command named in a message follows how far the parse got: teskctl --help before a
  // subcommand is known, teskctl zones --help inside zones, and teskctl zones set --help once that
  // one is reached. An option that exists elsewhere, such as --server after reboot, is reported as
  // unknown in the same way as an invented one.
  const Case cases[] = {
      {"no subcommand", {}, "name a subcommand; teskctl --help lists them"},
      {"an unknown subcommand", {"bogus"}, "unknown subcommand 'bogus'; teskctl --help lists them"},
      {"an unknown subcommand of zones",
       {"zones", "put", "u"},
       "unknown subcommand 'zones put'; teskctl zones --help lists them"},
      {"zones alone", {"zones"}, "zones: name a subcommand; teskctl zones --help lists them"},
      {"an unknown option before the subcommand",
       {"--bogus", "scan"},
       "unknown option '--bogus'; teskctl --help lists the options"},
      {"an unknown option of a subcommand",
       {"scan", "--bogus"},
       "scan: unknown option '--bogus'; teskctl scan --help lists the options"},
      {"an option of another subcommand",
       {"reboot", "u", "--server", "1=off"},
       "reboot: unknown option '--server'; teskctl reboot --help lists the options"},
      {"--version after a subcommand",
       {"scan", "--version"},
       "scan: unknown option '--version'; teskctl scan --help lists the options"},
      {"one argument too many",
       {"zones", "set", "u", "f.json", "g.json"},
       "zones set: unexpected argument 'g.json'; teskctl zones set --help shows what it takes"},
      {"an argument scan does not take",
       {"scan", "extra"},
       "scan: unexpected argument 'extra'; teskctl scan --help shows what it takes"},
      {"a value missing at the end", {"scan", "--wait"}, "scan: --wait needs a value: SECONDS"},
      {"a value missing after =", {"show", "u", "--to="}, "show: --to needs a value: ADDRESS"},
      {"a value given to a flag", {"scan", "--status=maybe"}, "scan: --status takes no value"},
      {"one value given twice",
       {"scan", "--wait", "1", "--wait", "2"},
       "scan: --wait is given twice"},
      {"a format the subcommand has not",
       {"scan", "--format", "xml"},
       "--format \"xml\": expected table, json or csv"},
      {"csv of a zone table",
       {"zones", "get", "u", "--format", "csv"},
       "--format \"csv\": expected json"},
      {"an unknown model class",
       {"reboot", "--model", "kettle"},
       "--model \"kettle\": expected master, digital or zones"},
      {"two IP modes",
       {"set-network", "u", "--dhcp", "--static"},
       "--dhcp, --full-dhcp and --static are three IP modes; give one"},
      {"zones get without its display",
       {"zones", "get"},
       "name the display: its MAC, host name or address"},
      {"zones set without its document",
       {"zones", "set", "u"},
       "name the document to send: a FILE, or - for standard input"},
      {"a control character typed into a value is shown escaped",
       {"scan", "--to", "\x1b[2J"},
       "--to \"\\x1b[2J\": not an IPv4 address (four numbers from 0 to 255)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ParsedCommandLine p = Parse(c.args);
    EXPECT_FALSE(p.invocation);
    EXPECT_EQ(p.exitCode, kExitUsage);
    // Comparing the full text, with its prefix and single line end, also catches a second line or
    // anything added after the message.
    EXPECT_EQ(p.err, "teskctl: " + std::string(c.message) + "\n");
    EXPECT_EQ(p.out, "");
  }
}

// Seconds as a script may get them wrong: NaN passes any range check made
// by comparison, and an infinity or a huge value overflows the clock.
TEST(CommandLine, SecondsAreFiniteAndInRange) {
  // These include forms that C's strtod would take in whole or in part: "0x10" as hexadecimal, "
  // 1" after skipping the space, "1s" up to the letter. "1e999" is beyond a double, and "3600.001"
  // and "-0.001" lie just outside the two ends.
  const char* const refused[] = {"nan", "NaN",    "-nan",     "inf",   "-inf", "infinity",
                                 "-1",  "-0.001", "3600.001", "1e999", "abc",  "",
                                 "1s",  " 1",     "0x10",     "1,5"};
  for (const char* option : {"--wait", "--timeout"}) {
    for (const char* value : refused) {
      SCOPED_TRACE(std::string(option) + " \"" + value + "\"");
      // The value is an argument of its own, so the empty string counts as a value and gets the
      // range message. In the table above, "--to=" is reported as a missing value instead.
      const ParsedCommandLine p = Parse({"scan", option, value});
      EXPECT_FALSE(p.invocation);
      EXPECT_EQ(p.exitCode, kExitUsage);
      EXPECT_EQ(p.err, "teskctl: " + std::string(option) + " \"" + value +
                           "\": expected seconds from 0 to 3600\n");
    }
  }
  struct Accepted {
    const char* value;
    long long milliseconds;
  };
  // Seconds become whole milliseconds: 0.25 gives 250, and 2.0004 is 2000.4 ms, kept as 2000. Both
  // ends of the range are allowed, and "-0" passes because it equals zero, while "-0.001" is
  // refused above.
  const Accepted accepted[] = {
      {"0", 0}, {"0.25", 250}, {"3600", 3600000}, {"1e-3", 1}, {"2.0004", 2000}, {"-0", 0},
  };
  for (const Accepted& a : accepted) {
    SCOPED_TRACE(a.value);
    const ParsedCommandLine p = Parse({"show", "u", "--wait", a.value, "--timeout", a.value});
    // ASSERT rather than EXPECT, because the lines below dereference the invocation, which is
    // empty after a refusal.
    ASSERT_TRUE(p.invocation) << p.err;
    EXPECT_EQ(p.invocation->wait.count(), a.milliseconds);
    EXPECT_EQ(p.invocation->timeout.count(), a.milliseconds);
  }
}

// The limit on the units a scan keeps: a whole number, never zero (a scan
// that keeps nothing), never past what a plant could hold.
TEST(CommandLine, TheUnitLimitIsAWholeNumberInRange) {
  // "1000001" is one past the limit and "18446744073709551616" is 2 to the power 64, which would
  // wrap to 0 in 64 unsigned bits. "1e4" is refused although seconds may be written with an
  // exponent.
  for (const char* value :
       {"0", "-1", "1.5", "1e4", "", "abc", "1000001", "18446744073709551616", " 5", "nan"}) {
    SCOPED_TRACE(std::string("\"") + value + "\"");
    const ParsedCommandLine p = Parse({"scan", "--max-units", value});
    EXPECT_FALSE(p.invocation);
    EXPECT_EQ(p.exitCode, kExitUsage);
    EXPECT_EQ(p.err, "teskctl: --max-units \"" + std::string(value) +
                         "\": expected a number of units from 1 to 1000000\n");
  }
  // Both ends, 1 and 1000000, are themselves allowed. The first element names the pair type and
  // the other two are converted to it.
  for (const auto& [value, count] :
       {std::pair<const char*, std::size_t>{"1", 1}, {"20000", 20000}, {"1000000", 1000000}}) {
    SCOPED_TRACE(value);
    const ParsedCommandLine p = Parse({"show", "u", "--max-units", value});
    ASSERT_TRUE(p.invocation) << p.err;
    EXPECT_EQ(p.invocation->maxUnits, count);
  }
  // Without the option the limit is 10000, so a scan is never left without one.
  const ParsedCommandLine p = Parse({"scan"});
  ASSERT_TRUE(p.invocation) << p.err;
  EXPECT_EQ(p.invocation->maxUnits, 10000u);
}

// Help and the version answer on standard output and end the run with 0.
TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
  struct Case {
    std::vector<const char*> args;
    const char* contains;
  };
  // --version before the subcommand answers at once, so the --bogus behind it is not reported.
  // After a subcommand it is an unknown option, as the table of refusals shows.
  const Case cases[] = {
      {{"--help"}, "Subcommands:"},
      {{"-h"}, "set-network"},
      {{"scan", "--help"}, "--status"},
      {{"zones", "--help"}, "get"},
      {{"zones", "set", "--help"}, "FILE"},
      {{"--version"}, "teskctl "},
      {{"--version", "scan", "--bogus"}, "teskctl "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + std::string(" ") + c.contains);
    const ParsedCommandLine p = Parse(c.args);
    // There is no invocation here either, so a caller cannot take its absence for a fault:
    // exitCode tells help from a refusal.
    EXPECT_FALSE(p.invocation);
    EXPECT_EQ(p.exitCode, kExitDone);
    EXPECT_EQ(p.err, "");
    EXPECT_NE(p.out.find(c.contains), std::string::npos) << p.out;
  }
  const std::string version = Parse({"--version"}).out;
  // The first line end must be the last character, which rules out a second line as well as a
  // missing end.
  EXPECT_EQ(version.find('\n'), version.size() - 1) << "one line: " << version;
}

TEST(CommandLine, QuietBeforeOrAfterTheSubcommand) {
  struct Case {
    std::vector<const char*> args;
    bool quiet;
  };
  // The flag is accepted in each place it can stand: before the subcommand, after it, and between
  // zones and its own subcommand.
  const Case cases[] = {
      {{"scan"}, false},
      {{"--quiet", "scan"}, true},
      {{"-q", "reboot", "u"}, true},
      {{"scan", "--quiet"}, true},
      {{"zones", "get", "u", "-q"}, true},
      {{"zones", "-q", "set", "u", "f.json"}, true},
      {{"set-ntp", "u", "--server", "1=off", "--quiet"}, true},
  };
  for (const Case& c : cases) {
    // The first case has a single argument, so args[1] may be read only after the size check.
    SCOPED_TRACE(c.args.size() > 1 ? c.args[0] + std::string(" ") + c.args[1] : c.args[0]);
    const ParsedCommandLine p = Parse(c.args);
    ASSERT_TRUE(p.invocation) << p.err;
    EXPECT_EQ(p.invocation->quiet, c.quiet);
  }
}

TEST(CommandLine, ScanDefaultsAndRepeatedTargets) {
  const ParsedCommandLine p = Parse({"scan"});
  ASSERT_TRUE(p.invocation) << p.err;
  EXPECT_EQ(p.invocation->command, Command::kScan);
  EXPECT_EQ(p.invocation->format, Format::kTable);
  EXPECT_EQ(p.invocation->wait.count(), 2000);
  EXPECT_TRUE(p.invocation->targets.empty());
  EXPECT_TRUE(p.invocation->selection.Empty());

  // --to may be repeated and its addresses are kept in the order given, unlike --wait, which is
  // refused when given twice.
  const ParsedCommandLine q = Parse({"scan", "--wait", "0.25", "--to", "10.77.1.255", "--to",
                                     "10.78.0.7", "--status", "--format", "csv"});
  ASSERT_TRUE(q.invocation) << q.err;
  EXPECT_EQ(q.invocation->wait.count(), 250);
  EXPECT_EQ(q.invocation->targets,
            (std::vector<std::uint32_t>{Ip(10, 77, 1, 255), Ip(10, 78, 0, 7)}));
  EXPECT_TRUE(q.invocation->status);
  EXPECT_EQ(q.invocation->format, Format::kCsv);

  const ParsedCommandLine z = Parse({"zones", "get", "Lobby"});
  ASSERT_TRUE(z.invocation) << z.err;
  EXPECT_EQ(z.invocation->command, Command::kZonesGet);
  // The default format depends on the subcommand: a table for scan, JSON for zones get.
  EXPECT_EQ(z.invocation->format, Format::kJson);
  EXPECT_EQ(z.invocation->selection.units, std::vector<std::string>{"Lobby"});
}

// Each setting is optional, and one that was not given must stay empty instead of taking a
// default, so that it can be told from a value the operator chose.
TEST(CommandLine, NetworkChoicesCarryOnlyWhatWasGiven) {
  const ParsedCommandLine p = Parse({"set-network", "00:1a:2b:00:00:01", "--static", "--ip",
                                     "10.77.1.50", "--gateway", "10.77.0.1", "--verify", "--yes"});
  ASSERT_TRUE(p.invocation) << p.err;
  const NetworkChoice& n = p.invocation->network;
  EXPECT_FALSE(n.hostName);
  // --static is mode 0, so the mode must be compared as an optional: testing the number alone
  // would confuse it with no mode given. An empty optional does not equal 0.
  EXPECT_EQ(n.ipMode, 0);
  EXPECT_EQ(n.address, Ip(10, 77, 1, 50));
  EXPECT_FALSE(n.subnet);
  EXPECT_EQ(n.gateway, Ip(10, 77, 0, 1));
  EXPECT_TRUE(p.invocation->verify);
  EXPECT_TRUE(p.invocation->yes);

  const ParsedCommandLine d = Parse({"set-network", "--all", "--full-dhcp"});
  ASSERT_TRUE(d.invocation) << d.err;
  EXPECT_EQ(d.invocation->network.ipMode, 2);
  EXPECT_TRUE(d.invocation->selection.all);

  // 32 characters fill the field exactly and are accepted; 33 are refused above. The temporary
  // string lives until the end of this statement, so its pointer is valid while Parse runs.
  const ParsedCommandLine h =
      Parse({"set-network", "u", "--hostname", std::string(32, 'x').c_str()});
  ASSERT_TRUE(h.invocation) << h.err;
  EXPECT_EQ(h.invocation->network.hostName, std::string(32, 'x'));
  EXPECT_FALSE(h.invocation->network.ipMode);
}

TEST(CommandLine, ServersByNumberOnOrOff) {
  const ParsedCommandLine p = Parse({"set-ntp", "--model", "master", "--server", "3=off",
                                     "--server", "1=10.77.0.123", "--dry-run"});
  ASSERT_TRUE(p.invocation) << p.err;
  const NtpChoice& c = p.invocation->ntp;
  ASSERT_TRUE(c[0]);
  EXPECT_FALSE(c[0]->off);
  EXPECT_EQ(c[0]->address, Ip(10, 77, 0, 123));
  // An empty slot means the server was not mentioned. That differs from c[2], which is present and
  // says off.
  EXPECT_FALSE(c[1]);
  ASSERT_TRUE(c[2]);
  EXPECT_TRUE(c[2]->off);
  EXPECT_FALSE(c[3]);
  EXPECT_EQ(p.invocation->selection.model, ModelClass::kMaster);
  EXPECT_TRUE(p.invocation->dryRun);
}

// One parser reading vector after vector must answer each as a fresh one
// would: every vector here sets something the next leaves at its default,
// or ends the parse early (a fault, help), so a value that outlived its
// vector shows as a difference.
TEST(CommandLine, ReadsEachVectorAsAFreshOneWould) {
  // The order matters. For instance, the first vector sets a wait of 3 seconds, JSON and quiet,
  // and the bare scan after it must be back at 2 seconds, a table and not quiet. Put a new option
  // in a vector that is followed by one leaving it out.
  const std::vector<std::vector<const char*>> sequence = {
      {"scan", "--status", "--to", "10.77.0.9", "--format", "json", "--wait", "3", "-q"},
      {"scan"},
      {"set-ntp", "u", "--server", "1=off", "--verify", "--dry-run"},
      {"set-ntp", "u", "--server", "2=10.77.0.2"},
      {"set-network", "u", "--static", "--ip", "10.77.0.5", "--hostname", "a", "--yes"},
      {"set-network", "u", "--dhcp"},
      {"check", "--expect", "3", "--warning", "1:", "--critical", "@5", "--sync-source", "1"},
      {"check"},
      {"scan", "--bogus"},
      {"scan", "--match", "lobby-*", "--exclude", "x*", "--model", "zones"},
      {"scan", "--wait", "nan"},
      {"show", "u", "--max-units", "5"},
      {"--help"},
      {"show", "v"},
      {"restore", "f.json", "--only", "ntp", "--as", "00:1A:2B:00:00:01=00:1A:2B:00:00:02"},
      {"restore", "f.json"},
      {"zones", "set", "u", "f", "--other-unit"},
      {"zones", "get", "u"},
      {"exporter", "--listen", "9000", "--min-interval", "1"},
      {"exporter"},
      {"reboot", "--all", "--yes", "--wait-back"},
      {"reboot", "u"},
      {"metrics", "-o", "m.prom"},
      {"backup"},
  };
  // Declared outside the loop on purpose: a new object for each vector would have nothing to carry
  // over.
  CommandLine reused;
  // A copy, since the program name is inserted into it.
  for (std::vector<const char*> args : sequence) {
    args.insert(args.begin(), "teskctl");
    std::string line;
    for (const char* a : args) line += std::string(line.empty() ? "" : " ") + a;
    SCOPED_TRACE(line);
    const int argc = static_cast<int>(args.size());
    // Both results are turned into text and compared, so a leftover value shows only if
    // InvocationText writes that field.
    EXPECT_EQ(test::InvocationText(reused.Parse(argc, args.data())),
              test::InvocationText(ParseCommandLine(argc, args.data())));
  }
}

// Reading the operator's files, output that cannot be written and the
// terminal are each system's: command_line_*_test.cpp.

// Faults nobody caught end in one line and the code a script branches on.
TEST(RunGuard, AnEscapedExceptionIsOneLineAndAnExitCode) {
  struct Case {
    const char* what;
    std::function<int()> work;
    int code;
    const char* line;
  };
  // The exit code tells whose fault it is: input that cannot be read or has the wrong shape is a
  // usage fault, while a unit's text that fails to be written as JSON is a unit failure. The
  // lambdas that only throw state their int return type, since it would otherwise be deduced as
  // void and not fit the work field.
  const Case cases[] = {
      {"a number beyond a double in a document",
       [] { return static_cast<int>(nlohmann::json::parse("[1e400]").size()); }, kExitUsage,
       "teskctl: the input cannot be read: "},
      {"a document of the wrong shape",
       [] { return nlohmann::json::parse("{}").at("zones").get<int>(); }, kExitUsage,
       "teskctl: the input cannot be read: key 'zones' not found"},
      {"text that is not UTF-8 written as JSON",
       [] { return static_cast<int>(nlohmann::json("\xFF").dump().size()); }, kExitUnitFailed,
       "teskctl: a unit sent text that cannot be written as JSON: "},
      {"a number conversion", [] { return std::stoi("x"); }, kExitUsage,
       "teskctl: the input cannot be read: stoi"},
      {"memory", []() -> int { throw std::bad_alloc(); }, kExitUnitFailed,
       "teskctl: out of memory"},
      {"any other fault, its text escaped",
       []() -> int { throw std::runtime_error("lost\n\x1b[2Jsocket"); }, kExitUnitFailed,
       "teskctl: stopped by a fault: lost\\x0a\\x1b[2Jsocket"},
      {"no fault", [] { return 7; }, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream err;
    EXPECT_EQ(Guarded(c.work, err), c.code);
    const std::string text = err.str();
    // rfind from position 0 can match only at the start, so this is a prefix test. What follows
    // the prefix may be the library's own wording.
    EXPECT_EQ(text.rfind(c.line, 0), 0u) << text;
    if (c.line[0] != '\0') {
      EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
    }
    // The JSON library opens its messages with a bracketed identifier. The first bracket must
    // therefore be where the expected line has it, or absent from both; the escaped "\x1b[2J" is
    // the one case that has a bracket of its own.
    EXPECT_EQ(text.find('['), std::string(c.line).find('[')) << "no library reference: " << text;
  }
}

// Whatever part of teskctl writes a message, what a unit sent reaches the
// terminal escaped, and the message's own line ends stay.
TEST(MessageStream, EscapesControlCharactersButNotTheLineEnds) {
  struct Case {
    const char* what;
    std::vector<std::string> writes;  // as the writer hands them over
    std::string shown;
  };
  // U+009B is C2 9B in UTF-8, so C2 alone decides nothing: followed by 9B it is escaped, followed
  // by A0 it is ordinary text, even when the two bytes arrive in separate writes. The literals are
  // split after \x9b because the 2 would otherwise be read as part of the hex escape. The last
  // case gives its length, 5, since the NUL would end the string early.
  const Case cases[] = {
      {"a plain line", {"teskctl: no unit matches \"x\"\n"}, "teskctl: no unit matches \"x\"\n"},
      {"a candidate list keeps its lines",
       {"teskctl: \"a\" matches 2 units\n  00:1A:2B:00:00:01 a\n  00:1A:2B:00:00:02 a\n"},
       "teskctl: \"a\" matches 2 units\n  00:1A:2B:00:00:01 a\n  00:1A:2B:00:00:02 a\n"},
      {"a host name that clears the screen",
       {"teskctl: ", "evil\x1b[2J", ": not answering\n"},
       "teskctl: evil\\x1b[2J: not answering\n"},
      {"a carriage return cannot overwrite the line",
       {"teskctl: x\rfine\n"},
       "teskctl: x\\x0dfine\n"},
      {"a C1 CSI",
       {"a\xc2\x9b"
        "2J\n"},
       "a\\u009b2J\n"},
      {"a C1 CSI split across two writes",
       {"a\xc2",
        "\x9b"
        "2J\n"},
       "a\\u009b2J\n"},
      {"text after C2 is text", {"\xc2\xa0 and M\xc3\xbcnchen\n"}, "\xc2\xa0 and M\xc3\xbcnchen\n"},
      {"a lone C2 at the end is kept", {"a\xc2"}, "a\xc2"},
      {"escaped text is not escaped again", {"\\x1b and C:\\dir\n"}, "\\x1b and C:\\dir\n"},
      {"DEL and NUL", {std::string("a\x7f\0b\n", 5)}, "a\\x7f\\x00b\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream to;
    {
      // The block destroys the stream before the text is read, so the comparison sees the finished
      // output, including a final C2 that no further byte came to settle.
      MessageStream messages(to);
      for (const std::string& w : c.writes) messages << w;
    }
    EXPECT_EQ(to.str(), c.shown);
  }
}

}  // namespace
}  // namespace tesk::ctl
