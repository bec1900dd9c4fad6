// SPDX-License-Identifier: MIT

#include <wx/translation.h>

#include "app/instance_lock.h"

namespace tesk {

// The toolkit's checker on Windows is a named mutex of the logon session,
// which goes with the session and with the last process holding it: no
// file is left behind for a later start to trip over, so the toolkit's
// default needs no better place.
wxString InstanceLockDirectory(const char*) { return wxString(); }

wxString InstanceLockDirectory() { return wxString(); }

wxString InstanceLockProblem(const wxString&) { return _("the toolkit could not take it"); }

}  // namespace tesk
