// The tool's only top-level window: menus, status bar, the unit list and the
// detail pane, and every handler of the tool's commands and listener events.
#pragma once

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include <chrono>
#include <deque>

#include "protocol/screening.h"
#include "units/clock_node.h"

class CDiscoBroadcastThread;
class MySplitterWindow;
class MyListControl;
class MyDetailControl;

namespace tesk {
// The tool's copyright notice: the status bar's first text and the About box.
inline constexpr char kCopyrightNotice[] = "Copyright (c) 2026 Kestrin Electronics Ltd";
}  // namespace tesk

// Frame command ids; the listener's event ids are in protocol/screening.h.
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

enum PaneId {
  ID_UNIT_LIST = 2000,
  ID_UNIT_DETAIL = 3000,
};

class CMainFrame : public wxFrame {
 public:
  // `startListener` is false only in tests that deliver the listener's
  // events themselves.
  CMainFrame(const wxString& title, const wxPoint& pos, const wxSize& size,
             bool startListener = true);
  ~CMainFrame() override;

  MyListControl* UnitList() const { return m_unitList; }
  MyDetailControl* DetailPane() const { return m_detail; }
  const CClockNodeList& Units() const { return m_units; }
  CDiscoBroadcastThread* Listener() const { return m_listener; }

  // The status bar is the frame's own kind (ui/status_bar.h).
  wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id,
                                 const wxString& name) override;

  // How long the GUI thread may go on listing units before it lets the
  // event loop run again; announces still to come wait their turn. Tests
  // shorten it to make every burst take the waiting path.
  void SetListingSlice(std::chrono::steady_clock::duration slice) { m_listingSlice = slice; }

  // Announces received but not yet listed.
  std::size_t WaitingAnnounces() const { return m_waitingAnnounces.size(); }

 private:
  // Frame commands (ui/main_frame.cpp).
  void OnExit(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnScan(wxCommandEvent& event);
  // Settings commands (ui/network_command.cpp, ui/ntp_command.cpp).
  void OnUpdateNetwork(wxCommandEvent& event);
  void OnUpdateNtp(wxCommandEvent& event);
  // Zone table exchange (ui/zone_command.cpp).
  void OnUpdateZones(wxCommandEvent& event);
  void OnZoneTable(wxCommandEvent& event);
  // Unit commands (ui/unit_commands.cpp).
  void OnReboot(wxCommandEvent& event);
  void OnFwUpdate(wxCommandEvent& event);
  // Listener events (ui/unit_events.cpp).
  void OnUnitAnnounce(wxCommandEvent& event);
  void OnUnitStatus(wxCommandEvent& event);
  void OnIdle(wxIdleEvent& event);
  // List events (ui/main_frame.cpp).
  void OnUnitActivated(wxListEvent& event);
  void OnUnitSelected(wxListEvent& event);

  // The single-selection rule for a command acting on one unit: shows the
  // rule's error boxes (with `noSelectionMessage` for an empty selection)
  // and returns null on every stop, or the selected unit's record.
  CClockNode* SelectedUnit(const wxString& noSelectionMessage);

  // The same rule for a reply that names no unit (status, zone table): the
  // reply belongs to the selected unit. Null after the rule's error boxes,
  // or when the selected row has no record.
  CClockNode* UnitForReply();

  // Writes the unit count of the last announce handled into the status bar.
  void ShowUnitCount();

  // Builds the record of an announce, lists it and selects the first unit.
  void ListUnit(tesk::Block announce);
  // Lists waiting announces, oldest first, for one slice of time; there
  // must be at least one.
  void ListWaitingAnnounces();
  // Forgets announces not yet listed, as a clear of the registry would have
  // removed them had they been listed already.
  void DropWaitingAnnounces();

  wxPanel* m_leftPane = nullptr;
  wxPanel* m_rightPane = nullptr;
  MySplitterWindow* m_splitter = nullptr;
  MyListControl* m_unitList = nullptr;
  MyDetailControl* m_detail = nullptr;
  CClockNodeList m_units;                       // the registry, keyed by MAC text
  CDiscoBroadcastThread* m_listener = nullptr;  // owned; stopped and deleted by the destructor
  size_t m_unitCount = 0;                       // what the status bar is to show
  bool m_unitCountPending = false;              // a status bar update is queued

  // A burst of thousands of announces arrives faster than rows can be
  // listed, and the toolkit hands every queued event to its handler before
  // it returns to the event loop. Announces that arrive once the GUI thread
  // has been listing for a slice wait here, in arrival order. The idle
  // handler lists them a slice at a time, after the events queued meanwhile
  // have been taken in, and input and painting go on between slices.
  std::deque<tesk::Block> m_waitingAnnounces;
  std::chrono::steady_clock::duration m_listingSlice = std::chrono::milliseconds(60);
  // When the GUI thread began listing without a return to the event loop;
  // zero when it has returned since.
  std::chrono::steady_clock::time_point m_listingSince{};

  wxDECLARE_EVENT_TABLE();
};
