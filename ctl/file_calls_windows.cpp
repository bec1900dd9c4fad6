// SPDX-License-Identifier: MIT

// Windows.h before the runtime's own.
// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
// clang-format on

#include <cerrno>
#include <cstdio>

#include "ctl/file_calls.h"

namespace tesk::ctl {

// Documents are read and written as bytes: the runtime's text mode would
// turn every line feed into two characters and stop at a Ctrl-Z.
int OpenStandardInput() {
  ::_setmode(kStandardInputFile, _O_BINARY);
  return kStandardInputFile;
}

int OpenToRead(const std::string& path) {
  const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  // The runtime cannot open a folder as a file and says access is denied;
  // the operator is told it is a folder, as on Linux.
  if (fd < 0 && errno == EACCES) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      errno = EISDIR;
    }
  }
  return fd;
}

int IsDirectoryFile(int fd) {
  struct _stat64 info {};
  if (::_fstat64(fd, &info) != 0) return -1;
  return (info.st_mode & _S_IFMT) == _S_IFDIR ? 1 : 0;
}

long ReadFromFile(int fd, char* into, std::size_t size) {
  return ::_read(fd, into, static_cast<unsigned>(size));
}

long WriteToFile(int fd, const char* from, std::size_t size) {
  return ::_write(fd, from, static_cast<unsigned>(size));
}

int CloseFile(int fd) { return ::_close(fd); }

const char* FolderSeparators() { return "\\/:"; }

int MakeFileBeside(std::string* pattern) {
  // The name is made first and then taken only if no file has it, so that
  // two writers never share one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = *pattern;
    if (::_mktemp_s(name.data(), name.size() + 1) != 0) return -1;
    const int fd = ::_open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                           _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) {
      *pattern = name;
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

// Who may read a file is the folder's access list on Windows, not a mode.
bool LetOthersRead(int) { return true; }

bool FlushToDisk(int fd) { return ::_commit(fd) == 0; }

bool PutInPlace(const std::string& from, const std::string& to) {
  // rename() refuses when the target exists on Windows.
  if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  errno = ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}

void RemoveFile(const std::string& path) { ::_unlink(path.c_str()); }

}  // namespace tesk::ctl
