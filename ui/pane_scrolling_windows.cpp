// SPDX-License-Identifier: MIT

// The system's multi-line text shows its vertical scroll bar while the text
// is taller than the window, as the pane needs: nothing to change.
#include "ui/pane_scrolling.h"

namespace tesk {

void ScrollWhereTextDoesNotFit(wxTextCtrl*) {}

}  // namespace tesk
