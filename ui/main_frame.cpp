#include "ui/main_frame.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "dialogs/error_box.h"
#include "protocol/listener.h"
#include "protocol/messages.h"
#include "protocol/send_command.h"
#include "protocol/transport.h"
#include "ui/detail_text.h"
#include "ui/panes.h"
#include "ui/status_bar.h"

namespace {

constexpr long kFrameStyle = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX |
                             wxCLIP_CHILDREN;  // movable, but neither resizable nor maximisable
constexpr long kPaneStyle = wxTAB_TRAVERSAL | wxNO_BORDER;
constexpr int kPaneBorder = 5;
constexpr double kSashGravity = 0.5;  // both panes share a change of size equally
constexpr int kSashInMiddle = 0;      // the toolkit places a sash at 0 in the middle

const char kMultipleUnitsSelected[] =
    "Error: Multiple units selected\n\nYou must only select one unit.";
const char kNoRecordForRow[] = "Selection Error, please select unit and try again";
const char kReplyWithoutSelection[] = "Error: Data received with no unit selected";
const char kReplySelectionVanished[] = "Error: Data received with no unit selected 2nd check";
const char kActivateWithoutSelection[] = "Error: Activate from non selected";

wxMenuBar* BuildMenuBar() {
  auto* scan = new wxMenu;
  scan->Append(ID_SCAN, "&Scan Network");
  scan->AppendSeparator();
  scan->Append(ID_EXIT, "E&xit");

  auto* tools = new wxMenu;
  tools->AppendSeparator();
  tools->Append(ID_UPDATE_NETWORK, "Update &Network");
  tools->Append(ID_UPDATE_NTP, "&Update NTP Servers");
  tools->AppendSeparator();
  tools->Append(ID_UPDATE_ZONES, "&Update Time Zones");
  tools->AppendSeparator();
  tools->Append(ID_REBOOT, "&Reboot");

  auto* update = new wxMenu;
  update->Append(ID_FW_UPDATE, "&Fw Update");

  auto* help = new wxMenu;
  help->Append(ID_ABOUT, "&About...");

  auto* bar = new wxMenuBar;
  bar->Append(scan, "&Scan");
  bar->Append(tools, "&Tools");
  bar->Append(update, "&Update");
  bar->Append(help, "&Help");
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

// The first selected row, searching every row for the selected state.
long FirstSelectedRow(const wxListCtrl* list) {
  return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// The count checks that every handler acting on the one selected row runs
// first. Returns that row, or -1 after the box for an empty or multiple
// selection; when the count says one but no row is selected, -1 after
// `vanishedMessage`, or silently when that is empty.
long CheckedSelectedRow(wxWindow* parent, const wxListCtrl* list, const wxString& noneMessage,
                        const wxString& vanishedMessage) {
  const int count = list->GetSelectedItemCount();
  if (count == 0) {
    ShowErrorBox(parent, noneMessage);
    return -1;
  }
  if (count > 1) {
    ShowErrorBox(parent, kMultipleUnitsSelected);
    return -1;
  }
  const long row = FirstSelectedRow(list);
  if (row < 0 && !vanishedMessage.empty()) ShowErrorBox(parent, vanishedMessage);
  return row;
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
  EVT_LIST_ITEM_ACTIVATED(ID_UNIT_LIST, CMainFrame::OnUnitActivated)
  EVT_LIST_ITEM_SELECTED(ID_UNIT_LIST, CMainFrame::OnUnitSelected)
wxEND_EVENT_TABLE()

CMainFrame::CMainFrame(const wxString& title, const wxPoint& pos, const wxSize& size,
                       bool startListener)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, kFrameStyle, "frame"), m_units(wxKEY_STRING) {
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

  Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);

  // Last, so that no event can arrive for a window still being built. The
  // listener's first act is a discovery request. A listener that cannot be
  // started leaves a window that works but never hears a unit.
  if (startListener) {
    m_listener = new CDiscoBroadcastThread(this);
    if (m_listener->Create() == wxTHREAD_NO_ERROR) m_listener->Run();
  }
}

CMainFrame::~CMainFrame() {
  // First, so that nothing is posted to a window being destroyed. Stop()
  // wakes the blocked receive and waits for the thread to end; a listener
  // that ended on its own (port taken) is left as it is.
  if (m_listener) {
    m_listener->Stop();
    delete m_listener;
    m_listener = nullptr;
  }
  tesk::ClearUnits(m_units);
}

wxStatusBar* CMainFrame::OnCreateStatusBar(int number, long style, wxWindowID id,
                                           const wxString& name) {
  auto* bar = new MyStatusBar(this, id, style, name);
  bar->SetFieldsCount(number);
  return bar;
}

void CMainFrame::OnExit(wxCommandEvent& WXUNUSED(event)) {
  DropWaitingAnnounces();
  m_unitList->DeleteAllItems();
  tesk::ClearUnits(m_units);
  Close(true);
}

void CMainFrame::OnAbout(wxCommandEvent& WXUNUSED(event)) {
  wxMessageBox(tesk::kCopyrightNotice, "About Tesk", wxOK | wxICON_INFORMATION, this);
}

void CMainFrame::OnScan(wxCommandEvent& WXUNUSED(event)) {
  // The detail pane and the status bar keep what they show until the
  // answers arrive.
  DropWaitingAnnounces();
  m_unitList->DeleteAllItems();
  tesk::ClearUnits(m_units);
  tesk::SendDiscovery();
}

void CMainFrame::OnUnitActivated(wxListEvent& WXUNUSED(event)) {
  const long row = CheckedSelectedRow(this, m_unitList, kActivateWithoutSelection, wxString());
  if (row < 0) return;
  m_unitList->SetItemTextColour(row, wxColour(255, 0, 0));
  // Clearing and setting the selection raises the selected event again, at
  // once: the details are rewritten and the unit is asked for its status.
  m_unitList->SetItemState(row, 0, wxLIST_STATE_SELECTED);
  m_unitList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void CMainFrame::OnUnitSelected(wxListEvent& event) {
  const long row = event.GetIndex();
  CClockNode* unit =
      tesk::FindUnit(m_units, m_unitList->GetItemText(row, MyListControl::kMacColumn));
  if (!unit) {
    ShowErrorBox(this, kNoRecordForRow);
    return;
  }
  m_detail->Clear();
  m_detail->AppendText(tesk::UnitInfoText(*unit));
  const auto request = tesk::BuildShortCommand(tesk::MSG_GET_STATUS, unit->UnitId());
  tesk::SendCommand(tesk::MSG_GET_STATUS, request, unit->Address());
}

CClockNode* CMainFrame::SelectedUnit(const wxString& noSelectionMessage) {
  const long row = CheckedSelectedRow(this, m_unitList, noSelectionMessage, wxString());
  if (row < 0) return nullptr;
  CClockNode* unit =
      tesk::FindUnit(m_units, m_unitList->GetItemText(row, MyListControl::kMacColumn));
  if (!unit) ShowErrorBox(this, kNoRecordForRow);
  return unit;
}

CClockNode* CMainFrame::UnitForReply() {
  const long row =
      CheckedSelectedRow(this, m_unitList, kReplyWithoutSelection, kReplySelectionVanished);
  if (row < 0) return nullptr;
  // A row without a record cannot arise while rows and records are added and
  // cleared together; the reply is then dropped, as on the other paths.
  return tesk::FindUnit(m_units, m_unitList->GetItemText(row, MyListControl::kMacColumn));
}
