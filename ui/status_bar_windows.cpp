// SPDX-License-Identifier: MIT

// Windows's status bar is the system's control, which holds the text
// itself and paints it with the window: the text must be handed to it, as
// the toolkit does, and the control tells a reader.
#include "ui/status_bar.h"

void MyStatusBar::DoUpdateStatusText(int field) { wxStatusBar::DoUpdateStatusText(field); }
