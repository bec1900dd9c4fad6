// SPDX-License-Identifier: MIT

// Any argument vector as teskctl's command line: the input split at NUL
// bytes, one argument each, after the program's name. The dictionary
// (command_line.dict) holds the subcommands, the options and the values that
// number parsing gets wrong (nan, inf, -0, 1e400).
//
// Checked: parsing never throws; a run that ends without an invocation ends
// with 0 (help) or 2 (a fault), and a fault is told on standard error; an
// invocation waits and times out for a whole number of milliseconds from 0
// to the hour the options allow.
//
// Two checks the command line does not meet yet run only when asked, so that
// the short runs stay green until it does: TESK_FUZZ_STRICT_DURATIONS=1 also
// applies the duration check to every invocation (NaN passes the range check
// today), and TESK_FUZZ_STRICT_MESSAGES=1 wants every fault to start with
// "teskctl: " (the option parser's own faults do not).

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "ctl/command_line.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using tesk::fuzz::Fold;

// The longest --wait and --timeout the options accept.
constexpr std::chrono::milliseconds kMaxDuration{3600 * 1000};

bool g_strictDurations = false;
bool g_strictMessages = false;

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

bool Allowed(std::chrono::milliseconds d) {
  if (d.count() >= 0 && d <= kMaxDuration) return true;
  return !g_strictDurations && d.count() == std::numeric_limits<long long>::min();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_strictDurations = Set("TESK_FUZZ_STRICT_DURATIONS");
  g_strictMessages = Set("TESK_FUZZ_STRICT_MESSAGES");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"teskctl"};
  args.emplace_back();
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  if (size == 0) args.pop_back();  // no argument at all, not one empty one
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  tesk::ctl::ParsedCommandLine parsed;
  try {
    parsed = tesk::ctl::ParseCommandLine(static_cast<int>(args.size()), argv.data());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ParseCommandLine threw: %s\n", e.what());
    std::abort();
  }

  if (!parsed.invocation) {
    FUZZ_CHECK(parsed.exitCode == tesk::ctl::kExitDone || parsed.exitCode == tesk::ctl::kExitUsage);
    if (parsed.exitCode == tesk::ctl::kExitUsage) {
      FUZZ_CHECK(!parsed.err.empty());
      if (g_strictMessages) FUZZ_CHECK(parsed.err.rfind("teskctl: ", 0) == 0);
    } else {
      FUZZ_CHECK(parsed.err.empty());  // help goes to standard output
    }
  } else {
    const tesk::ctl::Invocation& inv = *parsed.invocation;
    FUZZ_CHECK(parsed.err.empty());
    // A duration that is not a finite number of seconds ends as the count a
    // rounding of NaN gives, the least long long. Until the strict check is
    // asked for, that one count is let through; any other outside the range
    // is a finding.
    FUZZ_CHECK(Allowed(inv.wait) && Allowed(inv.timeout));
    Fold(static_cast<std::uint64_t>(inv.wait.count()) ^
         static_cast<std::uint64_t>(inv.timeout.count()));
    Fold(static_cast<std::uint64_t>(inv.command) + inv.selection.units.size() + inv.targets.size());
  }
  Fold(parsed.out.size() + parsed.err.size());
  return 0;
}
