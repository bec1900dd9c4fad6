// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "ctl/file_calls.h"

namespace tesk::ctl {

// Maps the file calls onto POSIX, leaving errno as the system sets it. Replacing a file takes
// several in order: make a new one beside it, write, flush, then rename.
int OpenStandardInput() { return kStandardInputFile; }

int OpenToRead(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

int IsDirectoryFile(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return -1;
  return S_ISDIR(info.st_mode) ? 1 : 0;
}

long ReadFromFile(int fd, char* into, std::size_t size) { return ::read(fd, into, size); }

// May write fewer than `size` bytes; the count returned tells how far it got.
long WriteToFile(int fd, const char* from, std::size_t size) { return ::write(fd, from, size); }

int CloseFile(int fd) { return ::close(fd); }

const char* FolderSeparators() { return "/"; }

int MakeFileBeside(std::string* pattern) { return ::mkstemp(pattern->data()); }

bool LetOthersRead(int fd) { return ::fchmod(fd, 0644) == 0; }

bool FlushToDisk(int fd) { return ::fsync(fd) == 0; }

// rename() works only within one file system, so `from` belongs beside `to`.
bool PutInPlace(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace tesk::ctl
