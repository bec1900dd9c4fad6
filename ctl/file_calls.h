// SPDX-License-Identifier: MIT

// The file calls of teskctl whose spelling or meaning differs between the
// systems: reading a document the operator names, and replacing a file in
// one step. Each returns -1 or false with errno set, as the C library does.
#pragma once

#include <cstddef>
#include <string>

namespace tesk::ctl {

// Standard input's descriptor, on every system.
constexpr int kStandardInputFile = 0;
// Standard input, ready to be read as bytes.
int OpenStandardInput();
// Opens `path` for reading, not handed to programs teskctl starts.
int OpenToRead(const std::string& path);
// Whether the open file is a directory (which opens but does not read);
// -1 when that cannot be told.
int IsDirectoryFile(int fd);
// Up to `size` bytes; 0 at the end; -1 on a failure.
long ReadFromFile(int fd, char* into, std::size_t size);
long WriteToFile(int fd, const char* from, std::size_t size);
// Closes what OpenToRead() or MakeFileBeside() opened.
int CloseFile(int fd);

// The characters that end a folder's name in a path: "/" on POSIX; on
// Windows "\\" as well, and the ':' of a drive ("C:tesk.prom").
const char* FolderSeparators();

// Makes a new file from `pattern`, whose last six characters are XXXXXX
// and are replaced by the name it gets; readable by its owner only.
int MakeFileBeside(std::string* pattern);
// Lets everyone read it, its owner write it (what a collector that runs as
// another user needs); true where the system has no such modes.
bool LetOthersRead(int fd);
// Waits until what was written is on the disk.
bool FlushToDisk(int fd);
// Puts `from` in the place of `to` in one step, replacing what was there.
bool PutInPlace(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);

}  // namespace tesk::ctl
