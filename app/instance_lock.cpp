// SPDX-License-Identifier: MIT

#include "app/instance_lock.h"

#include <wx/translation.h>
#include <wx/utils.h>

namespace tesk {

// Builds the path the toolkit's checker locks, with the home directory standing in for an empty
// folder, and puts that path and InstanceLockProblem's reason into the operator's notice.
wxString InstanceLockPath(const wxString& directory, const wxString& name) {
  // As the checker builds it.
  wxString path = directory.empty() ? wxGetHomeDir() : directory;
  // Last() needs a non-empty string, so emptiness is tested first. "/run/x" and "/run/x/" both
  // give "/run/x/Tesk".
  if (path.empty() || path.Last() != '/') path += '/';
  return path + name;
}

wxString InstanceCheckOffMessage(const wxString& path) {
  return wxString::Format(
      _("The check that stops a second copy of Tesk is off: the lock file \"%s\" cannot be "
        "used (%s).\n\nTesk works as usual, but it cannot stop a second copy from being started "
        "in this logon."),
      path, InstanceLockProblem(path));
}

}  // namespace tesk
