#include "app/instance_lock.h"

#include <sys/stat.h>
#include <unistd.h>
#include <wx/strconv.h>

#include <cstdlib>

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

}  // namespace tesk
