// SPDX-License-Identifier: MIT

// What a screen reader reads of the status bar: the status bar role, and
// its first field's text as its name, so that a new text is announced as a
// change of name.
#pragma once

#include <wx/statusbr.h>
#include <wx/string.h>

namespace tesk {

// Gives BAR the status bar role; once, when it is made.
void MakeStatusBarReadable(wxStatusBar* bar);

// Tells readers BAR's text is now TEXT; a text that has not changed is not
// told again.
void PublishStatusText(wxStatusBar* bar, const wxString& text);

}  // namespace tesk
