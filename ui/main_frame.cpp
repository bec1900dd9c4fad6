// SPDX-License-Identifier: MIT

#include "ui/main_frame.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/translation.h>

#include "dialogs/error_box.h"
#include "protocol/listener.h"
#include "protocol/transport.h"
#include "protocol/unit_event.h"
#include "ui/detail_text.h"
#include "ui/panes.h"
#include "ui/send_unit_command.h"
#include "ui/status_bar.h"
#include "units/unit_rules.h"

namespace {

constexpr long kFrameStyle = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX |
                             wxCLIP_CHILDREN;  // movable, but neither resizable nor maximisable
constexpr long kPaneStyle = wxTAB_TRAVERSAL | wxNO_BORDER;
constexpr int kPaneBorder = 5;
constexpr double kSashGravity = 0.5;  // both panes share a change of size equally
constexpr int kSashInMiddle = 0;      // the toolkit places a sash at 0 in the middle

const char kUnitPortHeld[] = wxTRANSLATE(
    "UDP port 11110 is in use by another program, so Tesk cannot hear any unit.\n\n"
    "Close the other program (it may be another copy of Tesk, started under another login) "
    "and start Tesk again.");
const char kDiscoveryNotSent[] = wxTRANSLATE("No network: the discovery could not be sent");
// Beside the count once the system has dropped answers: the list may be
// short of units that did answer.
const char kAnswersLost[] = wxTRANSLATE("(answers were lost: Scan again)");

wxString CountText(int count) {
  return wxString::Format(wxPLURAL("Device Count %d\t", "Device Count %d\t", count), count);
}

wxMenuBar* BuildMenuBar() {
  auto* scan = new wxMenu;
  scan->Append(ID_SCAN, _("&Scan Network"));
  scan->AppendSeparator();
  scan->Append(ID_EXIT, _("E&xit"));

  auto* tools = new wxMenu;
  tools->AppendSeparator();
  tools->Append(ID_UPDATE_NETWORK, _("Update &Network"));
  tools->Append(ID_UPDATE_NTP, _("&Update NTP Servers"));
  tools->AppendSeparator();
  tools->Append(ID_UPDATE_ZONES, _("&Update Time Zones"));
  tools->AppendSeparator();
  tools->Append(ID_REBOOT, _("&Reboot"));

  auto* update = new wxMenu;
  update->Append(ID_FW_UPDATE, _("&Fw Update"));

  auto* help = new wxMenu;
  help->Append(ID_ABOUT, _("&About..."));

  auto* bar = new wxMenuBar;
  bar->Append(scan, _("&Scan"));
  bar->Append(tools, _("&Tools"));
  bar->Append(update, _("&Update"));
  bar->Append(help, _("&Help"));
  return bar;
}

// A pane of the splitter holding one control that fills it, less a margin.
wxPanel* NewPane(wxWindow* splitter) {
  auto* pane =
      new wxPanel(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPaneStyle, "panel");
  pane->SetSizer(new wxBoxSizer(wxVERTICAL));
  return pane;
}

void FillPane(wxPanel* pane, wxWindow* control) {
  pane->GetSizer()->Add(control, 1, wxEXPAND | wxALL, kPaneBorder);
}

}  // namespace

// ----------------------------------------------------------------------------
// CMainFrame
// ----------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(CMainFrame, wxFrame)
  EVT_MENU(ID_EXIT, CMainFrame::OnExit)
  EVT_MENU(ID_ABOUT, CMainFrame::OnAbout)
  EVT_MENU(ID_SCAN, CMainFrame::OnScan)
  EVT_MENU(ID_UPDATE_NETWORK, CMainFrame::OnUpdateNetwork)
  EVT_MENU(ID_UPDATE_NTP, CMainFrame::OnUpdateNtp)
  EVT_MENU(ID_UPDATE_ZONES, CMainFrame::OnUpdateZones)
  EVT_MENU(ID_REBOOT, CMainFrame::OnReboot)
  EVT_MENU(ID_FW_UPDATE, CMainFrame::OnFwUpdate)
  EVT_MENU(tesk::ID_UNIT_ANNOUNCE, CMainFrame::OnUnitAnnounce)
  EVT_MENU(tesk::ID_UNIT_STATUS, CMainFrame::OnUnitStatus)
  EVT_MENU(tesk::ID_ZONE_TABLE, CMainFrame::OnZoneTable)
  EVT_MENU(tesk::ID_ZONE_TABLE_LONG, CMainFrame::OnZoneTable)
  EVT_MENU(ID_UNIT_PORT_HELD, CMainFrame::OnUnitPortHeld)
  EVT_MENU(ID_DISCOVERY_NOT_SENT, CMainFrame::OnDiscoveryNotSent)
  EVT_MENU(ID_ANSWERS_DROPPED, CMainFrame::OnAnswersDropped)
  EVT_SHOW(CMainFrame::OnShow)
  EVT_LIST_ITEM_ACTIVATED(ID_UNIT_LIST, CMainFrame::OnUnitActivated)
  EVT_LIST_ITEM_SELECTED(ID_UNIT_LIST, CMainFrame::OnUnitSelected)
wxEND_EVENT_TABLE()

CMainFrame::CMainFrame(const wxString& title, const wxPoint& pos, const wxSize& size)
    : CMainFrame(title, pos, size, Listening::kStart) {}

CMainFrame::CMainFrame(const wxString& title, const wxPoint& pos, const wxSize& size,
                       Listening listening)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, kFrameStyle, "frame") {
  SetMenuBar(BuildMenuBar());

  CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0, "status_line");
  SetStatusText(tesk::kCopyrightNotice, 0);

  // The splitter is the frame's only child, so the frame keeps it filling
  // the client area.
  m_splitter = new MySplitterWindow(this);
  m_splitter->SetSashGravity(kSashGravity);
  m_leftPane = NewPane(m_splitter);
  m_unitList = new MyListControl(m_leftPane);
  FillPane(m_leftPane, m_unitList);
  m_rightPane = NewPane(m_splitter);
  m_detail = new MyDetailControl(m_rightPane);
  FillPane(m_rightPane, m_detail);
  m_splitter->SplitVertically(m_leftPane, m_rightPane, kSashInMiddle);

  m_fleet.SetRowSink([this](const tesk::ListedRow& listed) { InsertRow(listed); });
  Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);

  // Last, so that no event can arrive for a window still being built. The
  // listener's first act is a discovery request. A listener that cannot be
  // started leaves a window that works but never hears a unit.
  if (listening == Listening::kStart) {
    m_listener = std::make_unique<CDiscoBroadcastThread>(this);
    if (m_listener->Create() == wxTHREAD_NO_ERROR) m_listener->Run();
  }
}

CMainFrame::~CMainFrame() {
  // First, so that nothing is posted to a window being destroyed. Stop()
  // wakes the blocked receive and waits for the thread to end; a listener
  // that ended on its own (port taken) is left as it is.
  if (m_listener) {
    m_listener->Stop();
    m_listener.reset();
  }
}

wxStatusBar* CMainFrame::OnCreateStatusBar(int number, long style, wxWindowID id,
                                           const wxString& name) {
  auto* bar = new MyStatusBar(this, id, style, name);
  bar->SetFieldsCount(number);
  return bar;
}

// ----------------------------------------------------------------------------
// Frame commands
// ----------------------------------------------------------------------------

void CMainFrame::OnExit(wxCommandEvent& WXUNUSED(event)) {
  ClearFleet();
  Close(true);
}

void CMainFrame::OnAbout(wxCommandEvent& WXUNUSED(event)) {
  wxMessageBox(tesk::kCopyrightNotice, _("About Tesk"), wxOK | wxICON_INFORMATION, this);
}

void CMainFrame::OnScan(wxCommandEvent& WXUNUSED(event)) {
  // The detail pane and the status bar keep what they show until the
  // answers arrive; only a note that answers were lost goes, as it spoke
  // of the discovery before.
  ClearFleet();
  m_answersLost = false;
  if (m_lossShown) {
    m_lossShown = false;
    SetStatusText(CountText(m_countShown), 0);
  }
  ShowDiscoveryOutcome(tesk::BroadcastDiscovery() == tesk::SendResult::kSent);
}

void CMainFrame::OnUnitPortHeld(wxCommandEvent& WXUNUSED(event)) {
  m_portNoticeDue = true;
  ShowPortNoticeWhenShown();
}

void CMainFrame::OnShow(wxShowEvent& event) {
  event.Skip();
  // Shown by the toolkit once the show has been handled, so that the box
  // comes up over a window that is there.
  if (event.IsShown() && m_portNoticeDue) CallAfter(&CMainFrame::ShowPortNoticeWhenShown);
}

void CMainFrame::ShowPortNoticeWhenShown() {
  if (!m_portNoticeDue || m_portNoticeShown || !IsShown()) return;
  m_portNoticeShown = true;
  m_portNoticeDue = false;
  tesk::ShowErrorBox(this, wxGetTranslation(kUnitPortHeld));
}

void CMainFrame::OnDiscoveryNotSent(wxCommandEvent& WXUNUSED(event)) {
  ShowDiscoveryOutcome(false);
}

void CMainFrame::ShowDiscoveryOutcome(bool left) {
  if (left) {
    // A send that leaves stays silent; it only takes back a failure shown.
    if (m_noNetworkShown) SetStatusText(m_statusBeforeNoNetwork, 0);
    m_noNetworkShown = false;
    return;
  }
  if (!m_noNetworkShown) m_statusBeforeNoNetwork = GetStatusBar()->GetStatusText(0);
  m_noNetworkShown = true;
  SetStatusText(wxGetTranslation(kDiscoveryNotSent), 0);
}

void CMainFrame::OnAnswersDropped(wxCommandEvent& WXUNUSED(event)) {
  m_answersLost = true;
  // A count write still to come carries the note; otherwise the count
  // shown is written again with it. Before any unit of this discovery is
  // listed, the first count carries it.
  if (!m_fleet.CountWriteDue() && m_fleet.Units().GetCount() > 0) ShowUnitCount();
}

void CMainFrame::ClearFleet() {
  m_unitList->DeleteAllItems();
  m_fleet.Clear();
}

// ----------------------------------------------------------------------------
// Listener events
// ----------------------------------------------------------------------------

void CMainFrame::OnUnitAnnounce(wxCommandEvent& event) {
  // Events still queued (for this window or any other): the toolkit hands
  // them all over before the event loop runs again.
  switch (m_fleet.TakeAnnounce(tesk::TakeUnitData(event), wxTheApp->HasPendingEvents())) {
    case tesk::CountUpdate::kShowNow:
      ShowUnitCount();
      break;
    case tesk::CountUpdate::kShowLater:
      CallAfter(&CMainFrame::ShowUnitCount);
      break;
    case tesk::CountUpdate::kNone:
      break;
  }
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (m_fleet.WaitingAnnounces() > 0) {
    const bool more = m_fleet.ListWaitingSlice();
    // The window is painted before queued events run again, so the count
    // goes out with the rows it counts.
    ShowUnitCount();
    // A fresh wake-up rather than a request for more idle time: the event
    // loop gets control back between slices, and it ranks input and
    // painting above idle work.
    if (more) wxWakeUpIdle();
  }
  // The idle handlers are the last work of a pass: the event loop gets
  // control back once they return.
  m_fleet.EndOfPass();
}

void CMainFrame::InsertRow(const tesk::ListedRow& listed) {
  const long row = m_unitList->InsertItem(listed.row, listed.unit->HostName());
  m_unitList->SetItem(row, MyListControl::kMacColumn, listed.unit->MacText());
  if (listed.select) m_unitList->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void CMainFrame::ShowUnitCount() {
  m_noNetworkShown = false;
  m_countShown = static_cast<int>(m_fleet.TakeCountToShow());
  m_lossShown = m_answersLost;
  if (!m_lossShown) {
    SetStatusText(CountText(m_countShown), 0);
    return;
  }
  SetStatusText(CountText(m_countShown) + " " + wxGetTranslation(kAnswersLost), 0);
}

void CMainFrame::OnUnitStatus(wxCommandEvent& event) {
  // The sender decides whether the reply is the selected unit's at all.
  const std::uint32_t source = tesk::UnitDataSource(event);
  const tesk::UnitChoice choice =
      m_fleet.TakeStatus(tesk::TakeUnitData(event), source, SelectedCount(), FirstSelectedRow());
  if (CClockNode* unit = Chosen(choice)) m_detail->AppendText(tesk::SyncInfoText(*unit));
}

// ----------------------------------------------------------------------------
// The list and its selection
// ----------------------------------------------------------------------------

int CMainFrame::SelectedCount() const { return m_unitList->GetSelectedItemCount(); }

long CMainFrame::FirstSelectedRow() const {
  return m_unitList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

CClockNode* CMainFrame::Chosen(const tesk::UnitChoice& choice) {
  if (choice.refusal) tesk::ShowErrorBox(this, wxGetTranslation(choice.refusal));
  return choice.unit;
}

CClockNode* CMainFrame::ChooseFor(tesk::UnitAction action) {
  return Chosen(m_fleet.ChooseFor(action, SelectedCount(), FirstSelectedRow()));
}

void CMainFrame::OnUnitActivated(wxListEvent& WXUNUSED(event)) {
  const char* refusal = nullptr;
  const long row = m_fleet.ChooseForActivation(SelectedCount(), FirstSelectedRow(), &refusal);
  if (refusal) tesk::ShowErrorBox(this, wxGetTranslation(refusal));
  if (row < 0) return;
  m_unitList->MarkActivated(row);
  // Clearing and setting the selection raises the selected event again, at
  // once: the details are rewritten and the unit is asked for its status.
  m_unitList->SetItemState(row, 0, wxLIST_STATE_SELECTED);
  m_unitList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void CMainFrame::OnUnitSelected(wxListEvent& event) {
  CClockNode* unit = Chosen(m_fleet.Selected(event.GetIndex()));
  if (!unit) return;
  m_detail->Clear();
  m_detail->AppendText(tesk::UnitInfoText(*unit));
  tesk::SendUnitCommand(tesk::StatusRequestFor(unit->Announce()));
}
