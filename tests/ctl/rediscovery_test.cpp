// SPDX-License-Identifier: MIT

// teskctl's commands on a session whose system dropped answers: the
// discovery goes again within its bound, and the run says what it came to
// on standard error, in its JSON and in its metrics, and exits 1 when units
// may still be missing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ctl/check_rules.h"
#include "ctl/command_line.h"
#include "ctl/commands.h"
#include "ctl/queries.h"
#include "protocol/messages.h"
#include "tests/ctl/ctl_units.h"
#include "tests/ctl/fake_session.h"

namespace tesk::ctl {
namespace {

using test::Arrival;
using test::FakeSession;
using test::Found;
using test::Named;

Received AnnounceOf(std::uint8_t last) {
  const unitwire::AnnounceFields fields = Named("u" + std::to_string(last), last);
  return Received{MSG_ANNOUNCE, Found(fields).announceBlock, fields.address};
}

Received StatusOf(std::uint8_t last) {
  unitwire::StatusFields status;
  status.servers[0].enabled = 1;
  return Received{MSG_STATUS, unitwire::StatusBytes(status), Named("u", last).address};
}

struct Ran {
  int code;
  std::string out;
  std::string err;
  std::size_t sent;
};

// Runs teskctl's command line on a session that delivers `script` and
// reports `drops` (total dropped once that many datagrams were sent).
Ran RunScripted(std::vector<std::string> words, std::vector<Arrival> script,
                const std::vector<std::pair<std::size_t, std::uint32_t>>& drops) {
  words.insert(words.begin(), "teskctl");
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  const ParsedCommandLine parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_TRUE(parsed.invocation) << parsed.err;
  if (!parsed.invocation) return {-1, "", parsed.err, 0};
  FakeSession session(std::move(script));
  for (const auto& [questions, total] : drops) session.DropsAfter(questions, total);
  std::ostringstream out, err;
  Console console{out, err, nullptr};
  const int code = RunOn(*parsed.invocation, console, session);
  return {code, out.str(), err.str(), session.Sent().size()};
}

// The same units answer every discovery; the system drops as `drops` says.
std::vector<Arrival> FleetAnswering(int discoveries, std::uint8_t units) {
  std::vector<Arrival> script;
  for (int d = 1; d <= discoveries; ++d) {
    for (std::uint8_t last = 1; last <= units; ++last) {
      // The first round loses every unit but the first.
      if (d == 1 && last > 1) continue;
      script.push_back({static_cast<std::size_t>(d), AnnounceOf(last)});
    }
  }
  return script;
}

TEST(Rediscovery, TheRunSaysWhatItsDiscoveriesCameToAndFailsWhenUnitsMayBeMissing) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, std::uint32_t>> drops;
    int code;
    int rounds;
    std::uint32_t dropped;
    bool missing;
    const char* err;  // a line standard error must hold
  };
  const Case cases[] = {
      {"lost once, then settled",
       {{1, 2}},
       kExitDone,
       3,
       2,
       false,
       "teskctl: note: the system dropped 2 datagrams on the unit port for want of room; after 3 "
       "discoveries a round lost none and found no unit more\n"},
      {"lost in every round",
       {{1, 2}, {2, 4}, {3, 6}, {4, 9}},
       kExitUnitFailed,
       kDiscoveryRounds,
       9,
       true,
       "teskctl: warning: the system dropped 9 datagrams on the unit port for want of room, over "
       "4 discoveries, the last of them too; units may be missing\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ran scan = RunScripted({"scan", "--format", "json", "--wait", "0.01"},
                                 FleetAnswering(kDiscoveryRounds, 3), c.drops);
    EXPECT_EQ(scan.code, c.code);
    EXPECT_EQ(scan.sent, static_cast<std::size_t>(c.rounds)) << "one discovery a round";
    EXPECT_NE(scan.err.find(c.err), std::string::npos) << scan.err;
    const auto doc = nlohmann::json::parse(scan.out);
    EXPECT_EQ(doc["units"].size(), 3u) << "the units of every round are kept";
    EXPECT_EQ(doc["discovery"]["rounds"], c.rounds);
    EXPECT_EQ(doc["discovery"]["dropped"], c.dropped);
    EXPECT_EQ(doc["discovery"]["unitsMayBeMissing"], c.missing);

    // Status questions follow the discoveries: the units' replies come
    // after them, one reply per unit.
    std::vector<Arrival> script = FleetAnswering(kDiscoveryRounds, 3);
    for (std::uint8_t last = 1; last <= 3; ++last) {
      script.push_back({static_cast<std::size_t>(c.rounds) + last, StatusOf(last)});
    }
    const Ran metrics = RunScripted({"metrics", "--wait", "0.01"}, script, c.drops);
    EXPECT_EQ(metrics.code, c.code) << metrics.err;
    EXPECT_NE(metrics.out.find("\ntesk_scan_discovery_rounds " + std::to_string(c.rounds) + "\n"),
              std::string::npos)
        << metrics.out;
    EXPECT_NE(metrics.out.find(std::string("\ntesk_scan_units_may_be_missing ") +
                               (c.missing ? "1" : "0") + "\n"),
              std::string::npos);
    EXPECT_NE(
        metrics.out.find("\ntesk_datagrams_dropped_total " + std::to_string(c.dropped) + "\n"),
        std::string::npos);

    // A check judges what it found (each unit's server not answering: a
    // warning), and says on its own output when that may be short of the
    // fleet.
    const Ran check = RunScripted({"check", "--wait", "0.01"}, script, c.drops);
    EXPECT_EQ(check.code, kCheckWarning) << check.out;
    EXPECT_EQ(check.out.rfind("TESK WARNING - 3 units, 3 locked, 3 not well | ", 0), 0u)
        << check.out;
    const std::string missing =
        "\nthe system dropped answers for want of room, over 4 discoveries, the last of them too: "
        "units may be missing\n";
    EXPECT_EQ(check.out.find(missing) != std::string::npos, c.missing) << check.out;
  }
}

// A command that names its unit by address and hears it needs no second
// discovery, whatever else was lost; the loss is still told.
TEST(Rediscovery, AUnitNamedByAddressThatAnsweredEndsTheScanAtOnce) {
  std::vector<Arrival> script = FleetAnswering(kDiscoveryRounds, 3);
  script.push_back({2, StatusOf(1)});
  const Ran show =
      RunScripted({"show", "10.0.0.1", "--format", "json", "--wait", "1"}, script, {{1, 5}});
  EXPECT_EQ(show.code, kExitDone) << show.err;
  EXPECT_EQ(show.sent, 2u) << "one discovery and the status question";
  EXPECT_NE(show.err.find("teskctl: note: the system dropped 5 datagrams on the unit port for "
                          "want of room; every unit named answered\n"),
            std::string::npos)
      << show.err;
  const auto doc = nlohmann::json::parse(show.out);
  EXPECT_EQ(doc["discovery"]["rounds"], 1);
  EXPECT_EQ(doc["discovery"]["unitsMayBeMissing"], false);
}

// Where the system cannot tell, one discovery goes, as before, and the JSON
// says that it cannot tell rather than that nothing was lost.
TEST(Rediscovery, WhereTheSystemCannotTellOneDiscoveryGoes) {
  const Ran scan = RunScripted({"scan", "--format", "json", "--wait", "0.01"},
                               FleetAnswering(kDiscoveryRounds, 3), {});
  EXPECT_EQ(scan.code, kExitDone);
  EXPECT_EQ(scan.sent, 1u);
  const auto doc = nlohmann::json::parse(scan.out);
  EXPECT_EQ(doc["units"].size(), 1u);
  EXPECT_EQ(doc["discovery"]["rounds"], 1);
  EXPECT_TRUE(doc["discovery"]["dropped"].is_null());
  EXPECT_NE(scan.err.find("cannot tell whether it dropped"), std::string::npos) << scan.err;
}

}  // namespace
}  // namespace tesk::ctl
