// Where the single-instance lock lives.
//
// The toolkit's default is the home directory. A lock left there by a copy
// that was killed outlives a reboot, and once its PID is reused by another
// process every start is refused. The per-login runtime directory is cleared
// at logout and reboot, so the lock goes there whenever the session has one.
#pragma once

#include <wx/string.h>

namespace tesk {

// The directory for the lock given the value of XDG_RUNTIME_DIR (null when
// unset): that directory when it is an absolute path to a directory this
// process may create files in; otherwise empty, which selects the toolkit's
// default location.
wxString InstanceLockDirectory(const char* runtimeDir);

// The same for this process's environment.
wxString InstanceLockDirectory();

}  // namespace tesk
