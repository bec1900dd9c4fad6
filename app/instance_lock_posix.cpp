// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/strconv.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/instance_lock.h"

namespace tesk {

wxString InstanceLockDirectory(const char* runtimeDir) {
  // The runtime directory is only ever an absolute path; anything else is a
  // broken environment, and a relative path would follow the working
  // directory around.
  if (runtimeDir == nullptr || runtimeDir[0] != '/') return wxString();
  struct stat info;
  if (::stat(runtimeDir, &info) != 0 || !S_ISDIR(info.st_mode)) return wxString();
  if (::access(runtimeDir, W_OK | X_OK) != 0) return wxString();
  // A name that the file-name conversion cannot carry comes out empty, which
  // falls back to the default rather than to some other path.
  return wxString(runtimeDir, *wxConvFileName);
}

wxString InstanceLockDirectory() { return InstanceLockDirectory(std::getenv("XDG_RUNTIME_DIR")); }

wxString InstanceLockPath(const wxString& directory, const wxString& name) {
  // As the checker builds it.
  wxString path = directory.empty() ? wxGetHomeDir() : directory;
  if (path.empty() || path.Last() != '/') path += '/';
  return path + name;
}

namespace {

wxString SystemReason(int error) { return wxString(std::strerror(error)); }

}  // namespace

wxString InstanceLockProblem(const wxString& path) {
  const wxCharBuffer file = path.fn_str();
  struct stat info;
  if (::lstat(file, &info) != 0) {
    if (errno != ENOENT) return SystemReason(errno);
    // Missing, so it could not be made: the folder is the reason.
    const wxString folder = wxFileName(path).GetPath();
    if (::access(folder.fn_str(), W_OK | X_OK) != 0) {
      return wxString::Format(_("no file can be made in \"%s\": %s"), folder, SystemReason(errno));
    }
    return _("it could not be made");
  }
  if (S_ISDIR(info.st_mode)) return _("a folder of that name is in its place");
  if (!S_ISREG(info.st_mode)) return _("something other than a plain file is in its place");
  if (info.st_uid != ::geteuid()) return _("it belongs to another user");
  const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemReason(errno);
  ::close(fd);
  if ((info.st_mode & 07777) != (S_IRUSR | S_IWUSR)) {
    return _("others may read or change it (it must be readable and writable by its owner only)");
  }
  return _("the toolkit could not take it");
}

wxString InstanceCheckOffMessage(const wxString& path) {
  return wxString::Format(
      _("The check that stops a second copy of Tesk is off: the lock file \"%s\" cannot be "
        "used (%s).\n\nTesk works as usual, but it cannot stop a second copy from being started "
        "in this logon."),
      path, InstanceLockProblem(path));
}

}  // namespace tesk
