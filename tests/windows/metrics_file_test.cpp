// SPDX-License-Identifier: MIT

// teskctl's metrics file on Windows: replaced whole over a file that is
// already there (the collector never reads half of one), and nothing left
// beside it, whichever separator names its folder. Linux's cases ask for
// the file's mode as well (metrics_file_posix_test); the faults of every
// system are in metrics_file_test.
#include <string>

#include "ctl/atomic_file.h"
#include "tests/ctl/metrics_file_fixture.h"

namespace tesk::ctl {
namespace {

using test::MetricsFile;

// A path as Windows writes it and as it also takes it; the half-written
// file goes beside the target, in its folder, whichever the separator.
TEST_F(MetricsFile, ReplacesTheFileWholeAndLeavesNothingBeside) {
  const struct {
    const char* name;
    std::string path;
  } cases[] = {{"folders by backslash", Dir() + "\\tesk.prom"},
               {"folders by slash", Dir() + "/other.prom"}};
  std::size_t written = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(WriteFileAtomically(c.path, "old\n"), "");
    EXPECT_EQ(Read(c.path), "old\n");
    ASSERT_EQ(WriteFileAtomically(c.path, "new\n"), "");
    // Line feeds as they are: the collector reads the exposition's own.
    EXPECT_EQ(Read(c.path), "new\n");
    EXPECT_EQ(Entries(), ++written);
  }
}

}  // namespace
}  // namespace tesk::ctl
