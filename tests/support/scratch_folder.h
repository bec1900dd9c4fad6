// SPDX-License-Identifier: MIT

// A folder of a test's own under the system's temporary folder, for the
// files a case writes and reads, removed with everything in it afterwards.
#pragma once

#include <string>

namespace tesk::test {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder itself; empty when none could be made.
  const std::string& Folder() const { return m_dir; }
  // `name` in the folder, as the system writes paths.
  std::string Path(const std::string& name) const;
  // Writes `bytes` as they are to `name` in the folder; its path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string m_dir;
};

}  // namespace tesk::test
