// SPDX-License-Identifier: MIT

// teskctl and the system beneath it on Linux: the operator's files read
// with each fault named, results that cannot be written reported, and the
// progress line shown on a terminal alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "ctl/input_file.h"
#include "ctl/invocation.h"
#include "ctl/progress.h"
#include "ctl/run_guard.h"
#include "tests/support/scratch_folder.h"

namespace tesk::ctl {
namespace {

using test::ScratchFolder;

// The faults only a POSIX file system gives: the faults of every system are
// in input_file_test.
TEST(InputFile, EachFaultOfThisFileSystemIsOneLineNamingTheFileAndWhy) {
  ScratchFolder scratch;
  const std::string plain = scratch.Write("plain.json", "{}");
  struct Case {
    const char* what;
    std::string path;
    std::string message;  // the whole fault
  };
  const std::vector<Case> cases = {
      {"a file taken for a folder", plain + "/x",
       plain + "/x: cannot be read: a folder on its path is a file"},
      {"a name with a control character, escaped", scratch.Path("\x1b[2J"),
       scratch.Path("\\x1b[2J") + ": cannot be read: there is no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "left over";
    EXPECT_EQ(ReadInputFile(c.path, &text), c.message);
  }
  if (::geteuid() != 0) {  // root reads whatever the mode says
    const std::string locked = scratch.Write("locked.json", "{}");
    ::chmod(locked.c_str(), 0);
    std::string text;
    EXPECT_EQ(ReadInputFile(locked, &text), locked + ": cannot be read: permission denied");
  }
}

// Results that never arrive are a failure the script hears of.
TEST(RunGuard, OutputThatCannotBeWrittenIsReported) {
  std::signal(SIGPIPE, SIG_IGN);  // as teskctl's main has it
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);  // the reader has gone
  struct Case {
    const char* what;
    std::FILE* out;
    int code;      // the run's own
    int expected;  // after the check
    const char* line;
  };
  const Case cases[] = {
      {"a full disk", std::fopen("/dev/full", "w"), kExitDone, kExitUnitFailed,
       "teskctl: the results could not be written to standard output: No space left on "
       "device\n"},
      {"a closed pipe", ::fdopen(ends[1], "w"), kExitDone, kExitUnitFailed,
       "teskctl: the results could not be written to standard output: Broken pipe\n"},
      {"a full disk after a usage fault", std::fopen("/dev/full", "w"), kExitUsage, kExitUsage,
       "teskctl: the results could not be written to standard output: No space left on "
       "device\n"},
      {"a file that takes it", std::tmpfile(), kExitDone, kExitDone, ""},
      {"a file that takes it, after a unit failed", std::tmpfile(), kExitUnitFailed,
       kExitUnitFailed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.out, nullptr);
    std::fputs("HOST NAME  MAC\n", c.out);
    std::ostringstream err;
    EXPECT_EQ(WithOutputChecked(c.code, c.out, err), c.expected);
    EXPECT_EQ(err.str(), c.line);
    std::fclose(c.out);
  }
}

// --quiet silences the progress a terminal would show.
TEST(Progress, ShowsOnATerminalUntilSilenced) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  std::FILE* terminal = std::fopen(::ptsname(master), "w");
  ASSERT_NE(terminal, nullptr);
  // What the terminal received within a short deadline.
  const auto received = [&] {
    std::string got;
    pollfd p{master, POLLIN, 0};
    char chunk[256];
    while (::poll(&p, 1, 200) == 1) {
      const ssize_t n = ::read(master, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  };

  Progress::On(terminal).Show("scanning: 3 units");
  EXPECT_NE(received().find("scanning: 3 units"), std::string::npos);
  std::FILE* file = std::tmpfile();
  Progress::On(file).Show("scanning: 4 units");
  EXPECT_EQ(std::ftell(file), 0) << "a file is not a terminal";

  Progress::Silence();
  Progress::On(terminal).Show("scanning: 5 units");
  EXPECT_EQ(received(), "");
  std::fclose(file);
  std::fclose(terminal);
  ::close(master);
}

}  // namespace
}  // namespace tesk::ctl
