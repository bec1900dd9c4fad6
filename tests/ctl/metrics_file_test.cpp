// SPDX-License-Identifier: MIT

// teskctl's metrics file on every system: a fault names the file as it was
// given and leaves no part of it. Each system's own cases are in
// metrics_file_posix_test and tests/windows/metrics_file_test.
#include <filesystem>
#include <string>

#include "ctl/atomic_file.h"
#include "tests/ctl/metrics_file_fixture.h"

namespace tesk::ctl {
namespace {

using test::MetricsFile;

// Paths as the system writes them: on Windows its folder separator is the
// backslash, and a path that ends in one names a folder as well.
TEST_F(MetricsFile, AFaultNamesTheFileAndLeavesNoPart) {
  const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
  const struct {
    const char* name;
    std::string path;
  } cases[] = {{"a folder that is not there", Dir() + sep + "none" + sep + "tesk.prom"},
               {"a folder given as the file", Dir() + sep},
               {"a folder where the file goes", Dir() + sep + "sub"}};
  std::filesystem::create_directories(Dir() + sep + "sub" + sep + "keep");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fault = WriteFileAtomically(c.path, "x\n");
    EXPECT_EQ(fault.rfind(c.path + ": ", 0), 0u) << fault;
    EXPECT_EQ(Entries(), 1u) << "only sub is there";
  }
}

}  // namespace
}  // namespace tesk::ctl
