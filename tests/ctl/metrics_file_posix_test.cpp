// SPDX-License-Identifier: MIT

// teskctl's metrics file on Linux: replaced whole, readable by the
// collector's user, and a fault that names the file and leaves no part.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ctl/atomic_file.h"
#include "tests/support/scratch_folder.h"

namespace tesk::ctl {
namespace {

class MetricsFile : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = m_scratch.Folder();
    ASSERT_FALSE(m_dir.empty()) << "no scratch folder could be made";
  }

  std::size_t Entries() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_dir),
                                                  std::filesystem::directory_iterator()));
  }

  test::ScratchFolder m_scratch;
  std::string m_dir;
};

TEST_F(MetricsFile, ReplacesTheFileWholeAndLeavesNothingBeside) {
  const std::string path = m_dir + "/tesk.prom";
  ASSERT_EQ(WriteFileAtomically(path, "old\n"), "");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(WriteFileAtomically(path, "new\n"), "");
  std::ifstream in(path);
  std::stringstream read;
  read << in.rdbuf();
  EXPECT_EQ(read.str(), "new\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "the collector runs as another user";
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(MetricsFile, AFaultNamesTheFileAndLeavesNoPart) {
  const struct {
    const char* name;
    std::string path;
  } cases[] = {{"a folder that is not there", m_dir + "/none/tesk.prom"},
               {"a folder given as the file", m_dir + "/"},
               {"a folder where the file goes", m_dir + "/sub"}};
  std::filesystem::create_directory(m_dir + "/sub");
  std::filesystem::create_directory(m_dir + "/sub/keep");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fault = WriteFileAtomically(c.path, "x\n");
    EXPECT_EQ(fault.rfind(c.path + ": ", 0), 0u) << fault;
    EXPECT_EQ(Entries(), 1u) << "only sub/ is there";
  }
}

}  // namespace
}  // namespace tesk::ctl
