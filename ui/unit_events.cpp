// The listener's announce and status events, on the GUI thread.
#include <wx/app.h>
#include <wx/string.h>

#include "protocol/messages.h"
#include "protocol/unit_event.h"
#include "ui/detail_text.h"
#include "ui/main_frame.h"
#include "ui/panes.h"

namespace {

using ListingClock = std::chrono::steady_clock;

}  // namespace

void CMainFrame::OnUnitAnnounce(wxCommandEvent& event) {
  tesk::Block block = tesk::TakeUnitData(event);
  // Only the listener raises this id, always with a widened announce; a
  // stray event of the same id carries nothing to build a record from.
  if (block.size() != tesk::kAnnounceSize) return;

  // Events still queued (for this window or any other): the toolkit hands
  // them all over before the event loop runs again.
  const bool moreQueued = wxTheApp->HasPendingEvents();
  const auto now = ListingClock::now();
  if (m_listingSince == ListingClock::time_point{}) m_listingSince = now;
  if (!m_waitingAnnounces.empty() || (moreQueued && now - m_listingSince >= m_listingSlice)) {
    // Behind: this one waits, after those already waiting, for the idle
    // handler that follows the queued events.
    m_waitingAnnounces.push_back(std::move(block));
    return;
  }

  ListUnit(std::move(block));
  // The count is not written for every row of a burst: while more events
  // are queued, one write goes after them, with the count the last
  // announce left.
  if (!moreQueued) {
    ShowUnitCount();
  } else if (!m_unitCountPending) {
    m_unitCountPending = true;
    CallAfter(&CMainFrame::ShowUnitCount);
  }
}

void CMainFrame::ListUnit(tesk::Block announce) {
  CClockNode* unit = tesk::AppendUnit(m_units, std::make_unique<CClockNode>(std::move(announce)));
  const long row = m_unitList->InsertSorted(unit->HostName());
  m_unitList->SetItem(row, MyListControl::kMacColumn, unit->MacText());

  // The first unit of a scan is selected, and so shown and queried, by
  // itself.
  if (m_units.GetCount() == 1) {
    m_unitList->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  m_unitCount = m_units.GetCount();
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (!m_waitingAnnounces.empty()) {
    ListWaitingAnnounces();
    // A fresh wake-up rather than a request for more idle time: the event
    // loop gets control back between slices, and it ranks input and
    // painting above idle work.
    if (!m_waitingAnnounces.empty()) wxWakeUpIdle();
  }
  // The idle handlers are the last work of a pass: the event loop gets
  // control back once they return.
  m_listingSince = ListingClock::time_point{};
}

void CMainFrame::ListWaitingAnnounces() {
  // The slice counts from the first event of this pass of the event loop:
  // the announces taken in just before have used part of it.
  const auto start =
      m_listingSince != ListingClock::time_point{} ? m_listingSince : ListingClock::now();
  do {
    tesk::Block announce = std::move(m_waitingAnnounces.front());
    m_waitingAnnounces.pop_front();
    ListUnit(std::move(announce));
  } while (!m_waitingAnnounces.empty() && ListingClock::now() - start < m_listingSlice);

  // The window is painted before queued events run again, so the count
  // goes out with the rows it counts.
  ShowUnitCount();
}

void CMainFrame::DropWaitingAnnounces() { m_waitingAnnounces.clear(); }

void CMainFrame::ShowUnitCount() {
  m_unitCountPending = false;
  SetStatusText(wxString::Format("Device Count %d\t", static_cast<int>(m_unitCount)), 0);
}

void CMainFrame::OnUnitStatus(wxCommandEvent& event) {
  tesk::Block block = tesk::TakeUnitData(event);
  if (block.size() != tesk::kStatusSize) return;

  // The reply names no unit: it belongs to whichever is selected now. On
  // every path that finds none, the block is released on return.
  CClockNode* unit = UnitForReply();
  if (!unit) return;
  unit->UpdateStatus(std::move(block));
  m_detail->AppendText(tesk::SyncInfoText(*unit));
}
