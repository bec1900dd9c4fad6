// SPDX-License-Identifier: MIT

// The main frame's status bar.
#pragma once

#include <wx/statusbr.h>

// The toolkit's own status bar, except that a new text is painted with the
// rest of the window instead of at once. The toolkit repaints at once so
// that a text shown before a lengthy operation is seen; the frame writes
// the unit count after every slice of a burst of announces, and each
// immediate repaint cost more than listing twenty units. Where the status
// bar is the system's own control (Windows), the text is handed to it as
// the toolkit does, and the control paints it with the window.
class MyStatusBar : public wxStatusBar {
 public:
  MyStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name);

 protected:
  void DoUpdateStatusText(int field) override;
};
