// SPDX-License-Identifier: MIT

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

// What the toolkit's checker locks for `name` in `directory`: on Linux the
// lock file there (empty: the home directory); on Windows the named mutex of
// the logon, which has no folder, so `name` itself.
wxString InstanceLockPath(const wxString& directory, const wxString& name);

// Why the lock file at `path` cannot be taken, in words for the operator:
// what stands in its place, or the system's reason. Linux only: Windows has
// no file to look at.
wxString InstanceLockProblem(const wxString& path);

// What the operator is told when the lock at `path` (as InstanceLockPath
// gives it) cannot be taken: that the check for a second copy is off, and on
// Linux why.
wxString InstanceCheckOffMessage(const wxString& path);

}  // namespace tesk
