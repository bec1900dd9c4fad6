// SPDX-License-Identifier: MIT

// teskctl's metrics file on Windows: replaced whole over a file that is
// already there (the collector never reads half of one), nothing left
// beside it, and a fault that names the file and leaves no part. Linux's
// cases ask for the file's mode as well (metrics_file_posix_test).
#include <gtest/gtest.h>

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

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  return read.str();
}

// A path as Windows writes it and as it also takes it; the half-written
// file goes beside the target, in its folder, whichever the separator.
TEST_F(MetricsFile, ReplacesTheFileWholeAndLeavesNothingBeside) {
  const struct {
    const char* name;
    std::string path;
  } cases[] = {{"folders by backslash", m_dir + "\\tesk.prom"},
               {"folders by slash", m_dir + "/other.prom"}};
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

TEST_F(MetricsFile, AFaultNamesTheFileAndLeavesNoPart) {
  const struct {
    const char* name;
    std::string path;
  } cases[] = {{"a folder that is not there", m_dir + "\\none\\tesk.prom"},
               {"a folder given as the file", m_dir + "\\"},
               {"a folder where the file goes", m_dir + "\\sub"}};
  std::filesystem::create_directory(m_dir + "\\sub");
  std::filesystem::create_directory(m_dir + "\\sub\\keep");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fault = WriteFileAtomically(c.path, "x\n");
    EXPECT_EQ(fault.rfind(c.path + ": ", 0), 0u) << fault;
    EXPECT_EQ(Entries(), 1u) << "only sub\\ is there";
  }
}

}  // namespace
}  // namespace tesk::ctl
