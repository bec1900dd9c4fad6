// SPDX-License-Identifier: MIT

// Any argument vector as teskctl's command line: the input split at NUL
// bytes, one argument each, after the program's name. The dictionary
// (command_line.dict) holds the subcommands, the options and the values that
// number parsing gets wrong (nan, inf, -0, 1e400).
//
// Checked: parsing never throws; a run that ends without an invocation ends
// with 0 (help) or 2 (a fault), and a fault is told on standard error; an
// invocation waits and times out for a whole number of milliseconds from 0
// to the hour the options allow (NaN, which fails every comparison, once
// passed a range check here); every fault is teskctl's own line, never the
// option parser's wording. One parser reads every input, as a fresh one
// would: for one input in kFreshEvery, a command line of its own reads it
// too and must give the very same answer, so that nothing one vector leaves
// in the parser changes what the next one means.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "ctl/check_rules.h"
#include "ctl/command_line.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/invocation_text.h"

namespace {

using tesk::fuzz::Fold;

// The longest --wait and --timeout the options accept.
constexpr std::chrono::milliseconds kMaxDuration{3600 * 1000};

bool Allowed(std::chrono::milliseconds d) { return d.count() >= 0 && d <= kMaxDuration; }

// Building a parser costs about ten parses here; one input in this many
// is read by a fresh one as well.
constexpr unsigned kFreshEvery = 64;

}  // namespace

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

  static tesk::ctl::CommandLine commandLine;
  tesk::ctl::ParsedCommandLine parsed;
  try {
    parsed = commandLine.Parse(static_cast<int>(args.size()), argv.data());
    std::uint32_t pick = 0;
    for (std::size_t i = 0; i < size; ++i) pick = pick * 31 + data[i];
    if (pick % kFreshEvery == 0) {
      const tesk::ctl::ParsedCommandLine fresh =
          tesk::ctl::ParseCommandLine(static_cast<int>(args.size()), argv.data());
      FUZZ_CHECK(tesk::test::InvocationText(fresh) == tesk::test::InvocationText(parsed));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "parsing threw: %s\n", e.what());
    std::abort();
  }

  if (!parsed.invocation) {
    // A refusal is exit 2, but a check's is UNKNOWN, as a monitoring system
    // reads it: exit 3 with its status line on standard output too.
    FUZZ_CHECK(parsed.exitCode == tesk::ctl::kExitDone ||
               parsed.exitCode == tesk::ctl::kExitUsage ||
               parsed.exitCode == tesk::ctl::kCheckUnknown);
    if (parsed.exitCode != tesk::ctl::kExitDone) {
      FUZZ_CHECK(!parsed.err.empty());
      FUZZ_CHECK(parsed.err.rfind("teskctl: ", 0) == 0);
      if (parsed.exitCode == tesk::ctl::kCheckUnknown) {
        FUZZ_CHECK(parsed.out.rfind("TESK UNKNOWN - ", 0) == 0);
      }
    } else {
      FUZZ_CHECK(parsed.err.empty());  // help goes to standard output
    }
  } else {
    const tesk::ctl::Invocation& inv = *parsed.invocation;
    FUZZ_CHECK(parsed.err.empty());
    FUZZ_CHECK(Allowed(inv.wait) && Allowed(inv.timeout));
    Fold(static_cast<std::uint64_t>(inv.wait.count()) ^
         static_cast<std::uint64_t>(inv.timeout.count()));
    Fold(static_cast<std::uint64_t>(inv.command) + inv.selection.units.size() + inv.targets.size());
  }
  Fold(parsed.out.size() + parsed.err.size());
  return 0;
}
