// SPDX-License-Identifier: MIT

// The tool's only top-level window: menus, status bar, the unit list and the
// detail pane, and every handler of the tool's commands and listener events.
#pragma once

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include <memory>

#include "protocol/screening.h"
#include "units/fleet.h"

class CDiscoBroadcastThread;
class MySplitterWindow;
class MyListControl;
class MyDetailControl;

namespace tesk {
// The tool's copyright notice: the status bar's first text and the About box.
inline constexpr char kCopyrightNotice[] = "Copyright (c) 2026 Kestrin Electronics Ltd";
}  // namespace tesk

// The frame's command ids. The listener's event ids are the message
// catalogue's (protocol/catalogue.h), its notices are in protocol/listener.h,
// and each dialog's controls have their ids in the dialog's own header.
enum FrameCommandId {
  ID_EXIT = 1,
  ID_ABOUT = 2,
  ID_SCAN = 3,
  ID_UPDATE_NETWORK = 4,
  ID_UPDATE_NTP = 5,
  ID_UPDATE_ZONES = 6,
  ID_REBOOT = 7,
  ID_FW_UPDATE = 8,
};

// The panes' window ids (ui/panes.h builds them).
enum PaneId {
  ID_UNIT_LIST = 2000,
  ID_UNIT_DETAIL = 3000,
};

namespace tesk {
class FrameProbe;
}

class CMainFrame : public wxFrame {
 public:
  CMainFrame(const wxString& title, const wxPoint& pos, const wxSize& size);
  ~CMainFrame() override;

  // The status bar is the frame's own kind (ui/status_bar.h).
  wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id,
                                 const wxString& name) override;

 private:
  // Tests and benchmarks look inside through the probe alone
  // (ui/frame_probe.h), which may also build a frame whose listener is
  // never started, for tests that deliver the listener's events themselves.
  friend class tesk::FrameProbe;
  enum class Listening { kStart, kNever };
  CMainFrame(const wxString& title, const wxPoint& pos, const wxSize& size, Listening listening);

  // Frame commands.
  void OnExit(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnScan(wxCommandEvent& event);
  // Listener notices and what they leave to say.
  void OnUnitPortHeld(wxCommandEvent& event);
  void OnDiscoveryNotSent(wxCommandEvent& event);
  void OnAnswersDropped(wxCommandEvent& event);
  void OnShow(wxShowEvent& event);
  // Commands on the selected unit (ui/unit_commands.cpp).
  void OnUpdateNetwork(wxCommandEvent& event);
  void OnUpdateNtp(wxCommandEvent& event);
  void OnUpdateZones(wxCommandEvent& event);
  void OnReboot(wxCommandEvent& event);
  void OnFwUpdate(wxCommandEvent& event);
  // Listener events.
  void OnUnitAnnounce(wxCommandEvent& event);
  void OnUnitStatus(wxCommandEvent& event);
  void OnZoneTable(wxCommandEvent& event);  // (ui/unit_commands.cpp)
  void OnIdle(wxIdleEvent& event);
  // List events.
  void OnUnitActivated(wxListEvent& event);
  void OnUnitSelected(wxListEvent& event);

  // The list's selection as the fleet's rules take it: the selected-row
  // count and the first selected row.
  int SelectedCount() const;
  long FirstSelectedRow() const;
  // Applies a rule's answer: shows its box, if any, and returns its unit.
  CClockNode* Chosen(const tesk::UnitChoice& choice);
  // The unit a command acts on, after the rule's boxes; null on every stop.
  CClockNode* ChooseFor(tesk::UnitAction action);

  // Adds a row the fleet has just listed.
  void InsertRow(const tesk::ListedRow& listed);
  // Writes the fleet's unit count into the status bar.
  void ShowUnitCount();
  // Empties the list and the fleet, as Scan and Exit do.
  void ClearFleet();

  // Says in the status bar when a discovery request left by no interface,
  // and takes it back when one leaves again.
  void ShowDiscoveryOutcome(bool left);
  // Shows the port notice once the window is on screen, and only once.
  void ShowPortNoticeWhenShown();

  wxPanel* m_leftPane = nullptr;
  wxPanel* m_rightPane = nullptr;
  MySplitterWindow* m_splitter = nullptr;
  MyListControl* m_unitList = nullptr;
  MyDetailControl* m_detail = nullptr;
  tesk::Fleet m_fleet;
  std::unique_ptr<CDiscoBroadcastThread> m_listener;  // stopped by the destructor
  bool m_noNetworkShown = false;                      // the status bar says the discovery failed
  wxString m_statusBeforeNoNetwork;                   // what it said before that
  bool m_answersLost = false;    // the system dropped answers since the last Scan
  bool m_lossShown = false;      // the status bar says so beside the count
  int m_countShown = 0;          // the count the status bar shows
  bool m_portNoticeDue = false;  // the unit port is held; not yet said
  bool m_portNoticeShown = false;

  wxDECLARE_EVENT_TABLE();
};
