// SPDX-License-Identifier: MIT

#include "ui/frame_probe.h"

#include "protocol/listener.h"
#include "ui/main_frame.h"

namespace tesk {

// Builds a main frame set never to listen, and hands out a frame's own members rather than copies,
// so what a caller does through them changes the live frame.
CMainFrame* FrameProbe::NewWithoutListener(const wxString& title, const wxPoint& pos,
                                           const wxSize& size) {
  return new CMainFrame(title, pos, size, CMainFrame::Listening::kNever);
}

MyListControl* FrameProbe::UnitList(const CMainFrame& frame) { return frame.m_unitList; }

MyDetailControl* FrameProbe::DetailPane(const CMainFrame& frame) { return frame.m_detail; }

Fleet& FrameProbe::FleetOf(CMainFrame& frame) { return frame.m_fleet; }

const Fleet& FrameProbe::FleetOf(const CMainFrame& frame) { return frame.m_fleet; }

CDiscoBroadcastThread* FrameProbe::Listener(const CMainFrame& frame) {
  // Ownership stays with the frame; the caller must not delete this pointer.
  return frame.m_listener.get();
}

}  // namespace tesk
