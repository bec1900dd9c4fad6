// SPDX-License-Identifier: MIT

// A scratch folder for the metrics file's suites, and what they ask of it:
// how many entries it holds (a half-written file left beside the metrics
// file would be one more) and a file's bytes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/support/scratch_folder.h"

namespace tesk::test {

class MetricsFile : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(Dir().empty()) << "no scratch folder could be made"; }

  const std::string& Dir() const { return m_scratch.Folder(); }

  std::size_t Entries() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(Dir()),
                                                  std::filesystem::directory_iterator()));
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    return read.str();
  }

 private:
  ScratchFolder m_scratch;
};

}  // namespace tesk::test
