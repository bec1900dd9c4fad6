// The listener's announce and status events, on the GUI thread.
#include <wx/string.h>

#include "protocol/messages.h"
#include "protocol/unit_event.h"
#include "ui/detail_text.h"
#include "ui/main_frame.h"
#include "ui/panes.h"

void CMainFrame::OnUnitAnnounce(wxCommandEvent& event) {
  tesk::Block block = TakeUnitData(event);
  // Only the listener raises this id, always with a widened announce; a
  // stray event of the same id carries nothing to build a record from.
  if (block.size() != tesk::kAnnounceSize) return;

  auto* unit = new CClockNode(std::move(block));
  AppendUnit(m_units, unit);
  const long row = m_unitList->InsertSorted(unit->HostName());
  m_unitList->SetItem(row, MyListControl::kMacColumn, unit->MacText());

  // The first unit of a scan is selected, and so shown and queried, by
  // itself.
  if (m_units.GetCount() == 1) {
    m_unitList->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }

  // Writing the status bar costs about a millisecond, twenty times what the
  // row did: a burst of announces writes it once, after the last of them
  // queued so far, with the count the last one left.
  m_unitCount = m_units.GetCount();
  if (!m_unitCountPending) {
    m_unitCountPending = true;
    CallAfter(&CMainFrame::ShowUnitCount);
  }
}

void CMainFrame::ShowUnitCount() {
  m_unitCountPending = false;
  SetStatusText(wxString::Format("Device Count %d\t", static_cast<int>(m_unitCount)), 0);
}

void CMainFrame::OnUnitStatus(wxCommandEvent& event) {
  tesk::Block block = TakeUnitData(event);
  if (block.size() != tesk::kStatusSize) return;

  // The reply names no unit: it belongs to whichever is selected now. On
  // every path that finds none, the block is released on return.
  CClockNode* unit = UnitForReply();
  if (!unit) return;
  unit->UpdateStatus(std::move(block));
  m_detail->AppendText(tesk::SyncInfoText(*unit));
}
