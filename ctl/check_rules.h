// SPDX-License-Identifier: MIT

// teskctl check: a scan with status judged as a monitoring plugin judges,
// with its threshold ranges, its four states and its performance data.
//
// Every unit that is not well is counted once, whatever is wrong with it:
// missing against the expected fleet, not answering its status question,
// not locked, with an NTP server enabled that is not answering, or on a
// sync source other than the ones expected. --warning and --critical are
// ranges over that count; by default one unwell unit is a WARNING and none
// is CRITICAL, so that a plant raises the level where it wants it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ctl/found_unit.h"

namespace tesk::ctl {

// The plugin states, as exit codes.
constexpr int kCheckOk = 0;
constexpr int kCheckWarning = 1;
constexpr int kCheckCritical = 2;
constexpr int kCheckUnknown = 3;

// A threshold range: "10" (outside 0 to 10), "10:" (below 10), "~:10"
// (above 10), "10:20" (outside 10 to 20), "@10:20" (inside 10 to 20, ends
// included).
struct Range {
  std::optional<double> start;  // empty: minus infinity
  std::optional<double> end;    // empty: infinity
  bool inside = false;          // '@': alert inside the range, not outside

  bool Alerts(double value) const;
  std::string Text() const;  // as performance data writes it back
};

// The range `text` gives; empty with `error` set when it is none.
std::optional<Range> ParseRange(const std::string& text, std::string* error);

// A unit the fleet is expected to hold.
struct ExpectedUnit {
  std::string mac;       // as MacText writes it
  std::string hostName;  // for messages; may be empty
};

struct CheckOptions {
  std::optional<std::size_t> expectCount;                // --expect
  std::optional<std::vector<ExpectedUnit>> expectUnits;  // --expect-file
  std::optional<Range> warning = Range{0.0, 0.0, false};
  std::optional<Range> critical;
  std::vector<std::uint8_t> syncSources;  // expected sources; empty: any
};

struct CheckReport {
  int code = kCheckUnknown;
  std::string text;  // the status line with its performance data, then a line per unwell unit
};

// Judges the units a scan found (each asked for its status).
CheckReport JudgeFleet(const std::vector<FoundUnit>& units, const CheckOptions& options);

// A sync source by its code or its name ("NTP", "gps"), as --sync-source
// takes it; empty when it names none.
std::optional<std::uint8_t> SyncSourceFromText(const std::string& text);

// The UNKNOWN report for a check that could not be made. `why` is a message
// as teskctl composes it, whatever it quotes escaped already (Printable()):
// escaping it again would show each escape doubled.
CheckReport UnknownReport(const std::string& why);

}  // namespace tesk::ctl
