// SPDX-License-Identifier: MIT

#include "ctl/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ctl/file_calls.h"

namespace tesk::ctl {

std::string WriteFileAtomically(const std::string& path, const std::string& text) {
  // The temporary file goes into the target's folder, so that putting it
  // in place is a rename within one file system.
  const std::size_t slash = path.find_last_of(FolderSeparators());
  const std::string dir = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return path + ": names a directory, not a file";
  // A leading dot keeps the half-written file out of the textfile
  // collector's *.prom.
  std::string temp = dir + "." + base + ".XXXXXX";
  const int fd = MakeFileBeside(&temp);
  if (fd < 0) return path + ": cannot write beside it: " + std::strerror(errno);
  std::string fault;
  const char* at = text.data();
  std::size_t left = text.size();
  while (left > 0 && fault.empty()) {
    const long n = WriteToFile(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fault = std::strerror(n < 0 ? errno : ENOSPC);
      break;
    }
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  // mkstemp makes the file for its owner alone; the collector runs as
  // another user.
  if (fault.empty() && !LetOthersRead(fd)) fault = std::strerror(errno);
  if (fault.empty() && !FlushToDisk(fd)) fault = std::strerror(errno);
  if (CloseFile(fd) != 0 && fault.empty()) fault = std::strerror(errno);
  if (fault.empty() && !PutInPlace(temp, path)) fault = std::strerror(errno);
  if (!fault.empty()) {
    RemoveFile(temp);
    return path + ": cannot write: " + fault;
  }
  return std::string();
}

}  // namespace tesk::ctl
