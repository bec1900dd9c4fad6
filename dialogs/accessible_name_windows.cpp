// SPDX-License-Identifier: MIT

// A dialog on Windows has the dialog's role already, and a reader names
// each of its controls by the label just before it in the tab order, as
// the dialogs place them.
#include "dialogs/accessible_name.h"

namespace tesk {

void MakeDialogReadable(wxWindow*) {}

void SetAccessibleName(wxWindow* control, const wxString& name) { control->SetName(name); }

}  // namespace tesk
