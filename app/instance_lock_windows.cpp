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

wxString InstanceLockPath(const wxString&, const wxString& name) { return name; }

wxString InstanceCheckOffMessage(const wxString& path) {
  // The toolkit's checker keeps the system's reason to itself, so the
  // message gives none.
  return wxString::Format(
      _("The check that stops a second copy of Tesk is off: the lock \"%s\" of this logon "
        "could not be taken.\n\nTesk works as usual, but it cannot stop a second copy from being "
        "started in this logon."),
      path);
}

}  // namespace tesk
