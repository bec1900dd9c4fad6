// SPDX-License-Identifier: MIT

// Where a multi-line text has more lines than its window shows.
#pragma once

#include <wx/textctrl.h>

namespace tesk {

// Gives TEXT, made without a vertical scroll bar, one that shows only while
// its text is taller than the window. On GTK the style leaves no way at all
// to the lines scrolled past: at a large desktop font the first lines of the
// detail pane are gone. At the usual sizes the text fits and the window
// looks as the style has it.
void ScrollWhereTextDoesNotFit(wxTextCtrl* text);

}  // namespace tesk
