// SPDX-License-Identifier: MIT

#include "tests/support/scratch_folder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

namespace tesk::test {

ScratchFolder::ScratchFolder() {
  namespace fs = std::filesystem;
  // Tests of several processes run at once: a name none of them holds.
  std::random_device seed;
  // The clock reading is mixed in because random_device may be deterministic on some systems, and
  // two processes would then draw the same names.
  std::mt19937_64 draw(seed() ^ static_cast<std::uint64_t>(
                                    std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100 && m_dir.empty(); ++attempt) {
    const fs::path candidate = fs::temp_directory_path() / ("tesk-test-" + std::to_string(draw()));
    std::error_code error;
    // create_directory returns false for a name that already exists, so a folder is never shared:
    // the loop draws again, and after 100 failures m_dir stays empty.
    if (fs::create_directory(candidate, error)) m_dir = candidate.string();
  }
}

ScratchFolder::~ScratchFolder() {
  if (m_dir.empty()) return;
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_dir, ignored);
}

std::string ScratchFolder::Path(const std::string& name) const {
  return (std::filesystem::path(m_dir) / name).string();
}

std::string ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the path is returned.
  std::ofstream(Path(name), std::ios::binary) << bytes;
  return Path(name);
}

}  // namespace tesk::test
