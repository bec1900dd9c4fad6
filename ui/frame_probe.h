// SPDX-License-Identifier: MIT

// The one way in for the tests and benchmarks that drive a real main
// frame: what they watch of it and the frame they may build without a
// listener. The frame's own surface stays what the tool needs.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class CDiscoBroadcastThread;
class CMainFrame;
class MyDetailControl;
class MyListControl;

namespace tesk {

class Fleet;

class FrameProbe {
 public:
  // A frame whose listener is never started, for tests that deliver the
  // listener's events themselves.
  static CMainFrame* NewWithoutListener(const wxString& title, const wxPoint& pos,
                                        const wxSize& size);

  static MyListControl* UnitList(const CMainFrame& frame);
  static MyDetailControl* DetailPane(const CMainFrame& frame);
  // The model beneath the frame: registry, rows and waiting announces.
  static Fleet& FleetOf(CMainFrame& frame);
  static const Fleet& FleetOf(const CMainFrame& frame);
  // Null for a frame built without one.
  static CDiscoBroadcastThread* Listener(const CMainFrame& frame);
};

}  // namespace tesk
