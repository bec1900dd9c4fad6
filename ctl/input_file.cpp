// SPDX-License-Identifier: MIT

#include "ctl/input_file.h"

#include <cerrno>
#include <cstring>

#include "ctl/file_calls.h"
#include "ctl/printable.h"

namespace tesk::ctl {
namespace {

std::string Because(int error) {
  switch (error) {
    case ENOENT:
      return "there is no such file";
    case ENOTDIR:
      return "a folder on its path is a file";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "a directory, not a document";
    default:
      return std::strerror(error);
  }
}

// Closes the descriptor it was given, unless that is standard input.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd > kStandardInputFile) CloseFile(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

}  // namespace

std::string ReadInputFile(const std::string& path, std::string* text) {
  const bool standardInput = path == "-";
  const std::string name = standardInput ? "standard input" : Printable(path);
  const std::string fault = name + ": cannot be read: ";
  Descriptor fd(standardInput ? OpenStandardInput() : OpenToRead(path));
  if (fd.Get() < 0) return fault + Because(errno);
  const int directory = IsDirectoryFile(fd.Get());
  if (directory < 0) return fault + Because(errno);
  // A directory opens for reading; only the first read would fail.
  if (directory == 1) return fault + Because(EISDIR);

  text->clear();
  char chunk[64 * 1024];
  while (true) {
    const long n = ReadFromFile(fd.Get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fault + Because(errno);
    if (n == 0) return std::string();
    if (text->size() + static_cast<std::size_t>(n) > kMaxInputBytes) {
      return fault + "larger than " + std::to_string(kMaxInputBytes / (1024 * 1024)) +
             " MiB, more than any document holds";
    }
    text->append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace tesk::ctl
