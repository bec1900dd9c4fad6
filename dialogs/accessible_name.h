// SPDX-License-Identifier: MIT

// What a screen reader calls a dialog's control. GTK names an entry after
// its label only when the label is tied to it by a mnemonic, and the
// toolkit ties none; a control that has no text of its own (an address
// field, a legend) is named here after the caption an operator sees beside
// it.
#pragma once

#include <wx/string.h>
#include <wx/window.h>

namespace tesk {

// Readers know DIALOG as a dialog: GTK gives a window the dialog role only
// when it is one of its own dialog classes.
void MakeDialogReadable(wxWindow* dialog);

// Readers call CONTROL by NAME.
void SetAccessibleName(wxWindow* control, const wxString& name);

// The first control of DIALOG, in the order Tab visits them, that is shown,
// enabled and takes the keyboard focus; null when none does.
wxWindow* FirstFocusableControl(wxWindow* dialog);

}  // namespace tesk
