// SPDX-License-Identifier: MIT

#include "ctl/check_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "ctl/printable.h"
#include "protocol/messages.h"
#include "units/format.h"

namespace tesk::ctl {
namespace {

// The lock states of an NTP server entry that mean the server answers.
constexpr std::uint8_t kServerGood = 2;
constexpr std::uint8_t kServerLocked = 4;

// The whole text has to be a number: "5x" stops the reader before the end, and "1e999" is reported
// as out of range. "inf" and "nan" are read without a fault, so the finite test is what refuses
// them.
std::optional<double> Number(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, fault] = std::from_chars(text.data(), end, value);
  if (text.empty() || fault != std::errc() || stop != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// %g drops a needless fraction, so a bound of 10.0 is written back as "10".
std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The cast to unsigned char matters: tolower is undefined for a negative char, which a byte above
// 0x7F can be.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const char* StateName(int code) {
  switch (code) {
    case kCheckOk:
      return "OK";
    case kCheckWarning:
      return "WARNING";
    case kCheckCritical:
      return "CRITICAL";
    default:
      return "UNKNOWN";
  }
}

// One performance item as label=value;warn;crit;min;max. The minimum is fixed at 0, an empty
// threshold leaves its field blank, and without a maximum the last field is dropped: 3 locked of 5
// gives "locked=3;;;0;5".
std::string Perf(const std::string& label, std::size_t value, const std::string& warn,
                 const std::string& crit, std::optional<std::size_t> max) {
  return label + "=" + std::to_string(value) + ";" + warn + ";" + crit + ";0" +
         (max ? ";" + std::to_string(*max) : std::string());
}

}  // namespace

// A missing bound is always met and both ends belong to the range. For 0 to 10, a value of 10 is
// quiet and 11 alerts; with `inside` set, 10 alerts and 11 does not.
bool Range::Alerts(double value) const {
  const bool within = (!start || value >= *start) && (!end || value <= *end);
  return inside ? within : !within;
}

// A start of 0 is left out only when an end follows: 0 to 10 is written "10", but 0 with no end
// must be "0:", or nothing would be left to read.
std::string Range::Text() const {
  std::string text = inside ? "@" : "";
  if (!start) {
    text += "~:";
  } else if (*start != 0 || !end) {
    text += NumberText(*start) + ":";
  }
  if (end) text += NumberText(*end);
  return text;
}

// `error` must point to a string; it is written only on refusal. It quotes `text` as given, so
// escaping is left to whoever prints it.
std::optional<Range> ParseRange(const std::string& text, std::string* error) {
  const auto refuse = [&](const std::string& why) -> std::optional<Range> {
    *error = "\"" + text + "\": " + why;
    return std::nullopt;
  };
  Range range;
  std::string body = text;
  if (!body.empty() && body[0] == '@') {
    range.inside = true;
    body.erase(0, 1);
  }
  const std::size_t colon = body.find(':');
  const std::string form = "expected a range: N, N:, ~:N, N:M or @N:M";
  if (colon == std::string::npos) {
    // A bare N means 0 to N, so "-1" parses as a number and is then refused below, its start of 0
    // being above its end.
    range.start = 0.0;
    range.end = Number(body);
    if (!range.end) return refuse(form);
  } else {
    const std::string low = body.substr(0, colon);
    const std::string high = body.substr(colon + 1);
    if (low == "~") {
      range.start.reset();
    } else {
      // An empty start reads as 0, so ":10" equals "10"; minus infinity has to be asked for with
      // "~".
      range.start = low.empty() ? std::optional<double>(0.0) : Number(low);
      if (!range.start) return refuse(form);
    }
    if (!high.empty()) {
      range.end = Number(high);
      if (!range.end) return refuse(form);
    }
    // "~:" has no bound at all: it would never alert, or with '@' alert on any count, so it is
    // refused.
    if (!range.start && !range.end) return refuse(form);
  }
  if (range.start && range.end && *range.start > *range.end) {
    return refuse("the start of a range is above its end");
  }
  return range;
}

std::optional<std::uint8_t> SyncSourceFromText(const std::string& text) {
  // Text that reads as a number is settled here: "300" and "1.5" are refused without being tried
  // as names.
  if (const auto n = Number(text)) {
    if (*n >= 0 && *n <= 255 && std::floor(*n) == *n) return static_cast<std::uint8_t>(*n);
    return std::nullopt;
  }
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int code = 0; code <= 255; ++code) {
    const auto source = static_cast<std::uint8_t>(code);
    // Codes no name is given for all read "Other"; that names none of them.
    const std::string name = SyncSourceName(source).utf8_string();
    if (name != "Other" && Lower(name) == Lower(text)) return source;
  }
  return std::nullopt;
}

CheckReport UnknownReport(const std::string& why) {
  return {kCheckUnknown, "TESK UNKNOWN - " + why + "\n"};
}

// Faults are gathered as lines while the totals are counted, since the summary line that must come
// first needs the final totals. A unit list takes precedence over a bare count, both for what is
// missing and for the total shown.
CheckReport JudgeFleet(const std::vector<FoundUnit>& units, const CheckOptions& options) {
  std::vector<std::string> lines;
  std::size_t locked = 0, answered = 0, unwell = 0, missing = 0, ntpDown = 0;
  std::set<std::string> found;
  for (const FoundUnit& u : units) found.insert(MacText(u));

  if (options.expectUnits) {
    for (const ExpectedUnit& e : *options.expectUnits) {
      if (found.count(e.mac) != 0) continue;
      ++missing;
      lines.push_back(e.mac + (e.hostName.empty() ? "" : " " + Printable(e.hostName)) +
                      ": missing, expected by the fleet document");
    }
  } else if (options.expectCount && units.size() < *options.expectCount) {
    // The size test above keeps this unsigned subtraction from wrapping: 8 found of 10 expected
    // gives 2. Finding more units than expected is not a fault.
    missing = *options.expectCount - units.size();
    lines.push_back(std::to_string(missing) + " of " + std::to_string(*options.expectCount) +
                    " expected units missing");
  }

  for (const FoundUnit& u : units) {
    std::vector<std::string> faults;
    if (!u.status) {
      faults.push_back("did not answer its status question");
    } else {
      ++answered;
      if (u.status->locked != 0) {
        ++locked;
      } else {
        faults.push_back("not locked");
      }
      if (!options.syncSources.empty() &&
          std::find(options.syncSources.begin(), options.syncSources.end(), u.status->syncSource) ==
              options.syncSources.end()) {
        faults.push_back("sync source " + SyncSourceName(u.status->syncSource).utf8_string() +
                         " (" + std::to_string(u.status->syncSource) + "), not one expected");
      }
      bool serverDown = false;
      for (std::size_t k = 0; k < status::kServerCount; ++k) {
        const NtpServerInfo& s = u.status->servers[k];
        // Disabled servers are passed over; an enabled one in any state but the two good ones is a
        // fault.
        if (s.enabled == 0 || s.lockState == kServerGood || s.lockState == kServerLocked) continue;
        serverDown = true;
        faults.push_back("NTP server " + std::to_string(k + 1) + " (" + AddressText(s.address) +
                         ") enabled and not answering (" +
                         LockStateName(s.lockState).utf8_string() + ")");
      }
      // Adds 0 or 1, so a unit with three silent servers counts once in ntp_down.
      ntpDown += serverDown;
    }
    if (faults.empty()) continue;
    ++unwell;
    std::string line = MacText(u) + " " + Printable(HostNameText(u)) + ":";
    for (std::size_t i = 0; i < faults.size(); ++i) line += (i == 0 ? " " : ", ") + faults[i];
    lines.push_back(line);
  }
  // Missing units have no entry in `units`, so the loop above could not count them.
  unwell += missing;

  CheckReport report;
  report.code = kCheckOk;
  if (options.warning && options.warning->Alerts(static_cast<double>(unwell))) {
    report.code = kCheckWarning;
  }
  // Tested after the warning so that CRITICAL replaces WARNING when both ranges alert.
  if (options.critical && options.critical->Alerts(static_cast<double>(unwell))) {
    report.code = kCheckCritical;
  }

  std::optional<std::size_t> expected = options.expectCount;
  if (options.expectUnits) expected = options.expectUnits->size();
  std::string summary = "TESK " + std::string(StateName(report.code)) + " - ";
  summary += expected ? std::to_string(units.size()) + " of " + std::to_string(*expected) + " units"
                      : std::to_string(units.size()) + " units";
  summary += ", " + std::to_string(locked) + " locked";
  if (unwell > 0) summary += ", " + std::to_string(unwell) + " not well";
  const std::string warn = options.warning ? options.warning->Text() : "";
  const std::string crit = options.critical ? options.critical->Text() : "";
  summary += " | " + Perf("units", units.size(), "", "", expected) + " " +
             Perf("locked", locked, "", "", units.size()) + " " +
             Perf("answered", answered, "", "", units.size()) + " " +
             Perf("missing", missing, "", "", expected) + " " +
             Perf("ntp_down", ntpDown, "", "", units.size()) + " " +
             Perf("unwell", unwell, warn, crit, std::nullopt);
  report.text = summary + "\n";
  for (const std::string& l : lines) report.text += l + "\n";
  return report;
}

}  // namespace tesk::ctl
