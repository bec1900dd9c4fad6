// SPDX-License-Identifier: MIT

#include "units/fleet.h"

#include <wx/translation.h>

#include "protocol/announce.h"
#include "protocol/transport.h"
#include "units/list_order.h"

namespace tesk {

// The refusals are English, marked for the window's message catalogue; the
// window looks them up as it shows them.
const char kMultipleUnitsSelected[] =
    wxTRANSLATE("Error: Multiple units selected\n\nYou must only select one unit.");
const char kNoRecordForRow[] = wxTRANSLATE("Selection Error, please select unit and try again");
const char kReplyWithoutSelection[] = wxTRANSLATE("Error: Data received with no unit selected");
const char kReplySelectionVanished[] =
    wxTRANSLATE("Error: Data received with no unit selected 2nd check");
const char kActivateWithoutSelection[] = wxTRANSLATE("Error: Activate from non selected");

namespace {

const char kZoneTableOfWrongForm[] = wxTRANSLATE(
    "Error: The zone table received does not match the unit's software version.\n\n"
    "The table was discarded.");

// The count checks that every rule acting on the one selected row runs
// first. Returns that row, or -1 with `*refusal` set for an empty or
// multiple selection; when the count says one but no row is selected, -1
// with `vanished` (which may be null: then silently).
long CheckedRow(int selectedCount, long row, const char* none, const char* vanished,
                const char** refusal) {
  *refusal = nullptr;
  if (selectedCount == 0) {
    *refusal = none;
    return -1;
  }
  if (selectedCount > 1) {
    *refusal = kMultipleUnitsSelected;
    return -1;
  }
  if (row < 0) *refusal = vanished;
  return row < 0 ? -1 : row;
}

// A reply names no unit, so where it came from is all that tells a late
// answer of a unit selected before apart from the selected one's. A unit
// that announced no address of its own was asked by broadcast and may answer
// from any address; a reply whose sender is not known is taken as before.
bool MayBeFrom(const CClockNode& unit, std::uint32_t source) {
  const std::uint32_t own = unit.Address();
  if (own == kAddressAny || own == kAddressBroadcast) return true;
  if (source == kAddressAny || source == kAddressBroadcast) return true;
  return source == own;
}

}  // namespace

const char* NoSelectionText(UnitAction action) {
  switch (action) {
    case UnitAction::kUpdateNetwork:
      return wxTRANSLATE(
          "Error: No unit seleced\n\nScan for and select a unit first before trying to change "
          "the IP address");
    case UnitAction::kUpdateNtp:
      return kNoRecordForRow;
    case UnitAction::kUpdateZones:
      return wxTRANSLATE(
          "Error: No unit selected\n\nScan for and select a unit first before updating time "
          "zones");
    case UnitAction::kReboot:
      return wxTRANSLATE(
          "Error: No unit seleced\n\nScan for and select a unit first before rebooting");
    case UnitAction::kFirmwareMode:
      return wxTRANSLATE(
          "Error: No unit seleced\n\nScan for and select a unit first before fwupdating");
  }
  return kNoRecordForRow;
}

Fleet::Fleet(Clock clock) : m_clock(std::move(clock)), m_units(wxKEY_STRING) {}

Fleet::~Fleet() { ClearUnits(m_units); }

CClockNode* Fleet::UnitAtRow(long row) const {
  if (row < 0 || row >= RowCount()) return nullptr;
  // Resolved by the row's MAC, so a key announced twice gives two rows that
  // both show the record appended first.
  return FindUnit(m_units, m_rows[static_cast<std::size_t>(row)]->MacText());
}

CountUpdate Fleet::TakeAnnounce(Block announce, bool moreQueued) {
  if (announce.size() != kAnnounceSize) return CountUpdate::kNone;

  const auto now = m_clock();
  if (m_listingSince == std::chrono::steady_clock::time_point{}) m_listingSince = now;
  if (!m_waiting.empty() || (moreQueued && now - m_listingSince >= m_listingSlice)) {
    // Behind: this one waits, after those already waiting, for the idle
    // handler that follows the queued events.
    m_waiting.push_back(std::move(announce));
    return CountUpdate::kNone;
  }

  List(std::move(announce));
  // The count is not written for every row of a burst: while more events
  // are queued, one write goes after them, with the count the last
  // announce left.
  if (!moreQueued) return CountUpdate::kShowNow;
  if (m_unitCountPending) return CountUpdate::kNone;
  m_unitCountPending = true;
  return CountUpdate::kShowLater;
}

bool Fleet::ListWaitingSlice() {
  if (m_waiting.empty()) return false;
  // The slice counts from the first event of this pass of the event loop:
  // the announces taken in just before have used part of it.
  const auto start =
      m_listingSince != std::chrono::steady_clock::time_point{} ? m_listingSince : m_clock();
  do {
    Block announce = std::move(m_waiting.front());
    m_waiting.pop_front();
    List(std::move(announce));
  } while (!m_waiting.empty() && m_clock() - start < m_listingSlice);
  return !m_waiting.empty();
}

std::size_t Fleet::TakeCountToShow() {
  m_unitCountPending = false;
  return m_unitCount;
}

void Fleet::List(Block announce) {
  const CClockNode* unit = AppendUnit(m_units, std::make_unique<CClockNode>(std::move(announce)));
  const long row = SortedRow(
      RowCount(), [this](long i) { return m_rows[static_cast<std::size_t>(i)]->HostName(); },
      unit->HostName());
  m_rows.insert(m_rows.begin() + row, unit);
  m_unitCount = m_units.GetCount();
  // The first unit of a scan is selected, and so shown and queried, by
  // itself.
  if (m_rowSink) m_rowSink(ListedRow{row, unit, m_units.GetCount() == 1});
}

void Fleet::Clear() {
  m_waiting.clear();
  m_rows.clear();
  ClearUnits(m_units);
}

UnitChoice Fleet::ChooseForCommand(int selectedCount, long row, const char* noSelection) const {
  UnitChoice choice;
  row = CheckedRow(selectedCount, row, noSelection, nullptr, &choice.refusal);
  if (row < 0) return choice;
  choice.unit = UnitAtRow(row);
  if (!choice.unit) choice.refusal = kNoRecordForRow;
  return choice;
}

UnitChoice Fleet::ChooseFor(UnitAction action, int selectedCount, long row) const {
  UnitChoice choice = ChooseForCommand(selectedCount, row, NoSelectionText(action));
  if (!choice.unit) return choice;
  if (const char* unfit = UnfitFor(action, choice.unit->Announce(), choice.unit->LastStatus())) {
    return UnitChoice{nullptr, unfit};
  }
  return choice;
}

long Fleet::ChooseForActivation(int selectedCount, long row, const char** refusal) const {
  return CheckedRow(selectedCount, row, kActivateWithoutSelection, nullptr, refusal);
}

UnitChoice Fleet::Selected(long row) const {
  UnitChoice choice{UnitAtRow(row), nullptr};
  if (!choice.unit) choice.refusal = kNoRecordForRow;
  return choice;
}

UnitChoice Fleet::TakeStatus(Block status, std::uint32_t source, int selectedCount, long row) {
  if (status.size() != kStatusSize) return {};
  UnitChoice choice;
  row = CheckedRow(selectedCount, row, kReplyWithoutSelection, kReplySelectionVanished,
                   &choice.refusal);
  if (row < 0) return choice;
  // A row without a record cannot arise while rows and records are added
  // and cleared together; the reply is then dropped, as on the other paths.
  choice.unit = UnitAtRow(row);
  if (!choice.unit) return choice;
  // Another unit's reply is freed unread.
  if (!MayBeFrom(*choice.unit, source)) return {};
  choice.unit->UpdateStatus(std::move(status));
  return choice;
}

UnitChoice Fleet::TakeZoneTable(Block table, std::uint32_t source, int selectedCount, long row) {
  UnitChoice choice;
  row = CheckedRow(selectedCount, row, kReplyWithoutSelection, kReplySelectionVanished,
                   &choice.refusal);
  if (row < 0) return choice;
  choice.unit = UnitAtRow(row);
  if (!choice.unit) return choice;
  if (!MayBeFrom(*choice.unit, source)) return {};
  const bool loaded = UsesLongZoneForm(choice.unit->SoftwareVersion())
                          ? choice.unit->SetLongZoneBlock(std::move(table))
                          : choice.unit->SetShortZoneBlock(std::move(table));
  if (!loaded) return UnitChoice{nullptr, kZoneTableOfWrongForm};
  return choice;
}

}  // namespace tesk
