// SPDX-License-Identifier: MIT

// The toolkit draws this status bar itself: the new text's field is marked
// for the next paint, and the reader is told.
#include "ui/status_accessible.h"
#include "ui/status_bar.h"

void MyStatusBar::DoUpdateStatusText(int field) {
  wxRect rect;
  if (GetFieldRect(field, rect)) RefreshRect(rect);
  if (field == 0) tesk::PublishStatusText(this, GetStatusText(0));
}
