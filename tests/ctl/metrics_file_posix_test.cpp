// SPDX-License-Identifier: MIT

// teskctl's metrics file on Linux: replaced whole and readable by the
// collector's user. The faults of every system are in metrics_file_test.
#include <sys/stat.h>

#include <string>

#include "ctl/atomic_file.h"
#include "tests/ctl/metrics_file_fixture.h"

namespace tesk::ctl {
namespace {

using test::MetricsFile;

TEST_F(MetricsFile, ReplacesTheFileWholeAndLeavesNothingBeside) {
  const std::string path = Dir() + "/tesk.prom";
  ASSERT_EQ(WriteFileAtomically(path, "old\n"), "");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(WriteFileAtomically(path, "new\n"), "");
  EXPECT_EQ(Read(path), "new\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "the collector runs as another user";
  EXPECT_EQ(Entries(), 1u);
}

}  // namespace
}  // namespace tesk::ctl
