// SPDX-License-Identifier: MIT

// The fleet as the window knows it, without a window: the registry of units
// heard from, the rows that list them, the announces still waiting to be
// listed in a burst, the rule that a command acts on one selected unit, and
// the unit a reply belongs to. It keeps state only: what may be sent to a
// unit, and the bytes of it, are the unit rules' (units/unit_rules.h).
//
// The main frame turns toolkit events into calls on it and its answers into
// rows, texts and boxes. Nothing here opens a window or a socket.
#pragma once

#include <wx/string.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "protocol/block.h"
#include "units/clock_node.h"
#include "units/unit_rules.h"

namespace tesk {

// What a selection rule decided: the unit to act on, or the text of the
// error box that stops the action. Neither, for a reply that is dropped
// without a word.
struct UnitChoice {
  CClockNode* unit = nullptr;
  const char* refusal = nullptr;
};

// A row just listed: where it went and the record it shows. `select` is set
// for the first unit of a scan, which is selected by itself.
struct ListedRow {
  long row = 0;
  const CClockNode* unit = nullptr;
  bool select = false;
};

// What the holder of the status bar is to do with the unit count after an
// announce was taken in.
enum class CountUpdate {
  kNone,       // nothing changed, or a write is already due
  kShowNow,    // write it now
  kShowLater,  // write it once the events queued meanwhile have run
};

// Error box texts of the selection rules, as the operator reads them.
extern const char kMultipleUnitsSelected[];
extern const char kNoRecordForRow[];
extern const char kReplyWithoutSelection[];
extern const char kReplySelectionVanished[];
extern const char kActivateWithoutSelection[];

// The box an empty selection shows for each command on the selected unit.
const char* NoSelectionText(UnitAction action);

class Fleet {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using RowSink = std::function<void(const ListedRow&)>;

  // `clock` tells the time for the listing slices; tests pass a fake one.
  explicit Fleet(Clock clock = &std::chrono::steady_clock::now);
  ~Fleet();
  Fleet(const Fleet&) = delete;
  Fleet& operator=(const Fleet&) = delete;

  // Called for every row listed, in the order they are listed; the frame
  // inserts a row into its list there.
  void SetRowSink(RowSink sink) { m_rowSink = std::move(sink); }

  // The registry, keyed by MAC text, in arrival order.
  const CClockNodeList& Units() const { return m_units; }
  // The rows in list order: each names the MAC of the record it shows.
  long RowCount() const { return static_cast<long>(m_rows.size()); }
  // The record a row resolves to: the first appended with the row's MAC;
  // null for a row that does not exist.
  CClockNode* UnitAtRow(long row) const;

  // --- A burst of announces -------------------------------------------
  //
  // A burst of thousands of announces arrives faster than rows can be
  // listed, and the toolkit hands every queued event to its handler before
  // it returns to the event loop. Announces that arrive once the GUI thread
  // has been listing for a slice wait, in arrival order; the idle handler
  // lists them a slice at a time, after the events queued meanwhile have
  // been taken in, and input and painting go on between slices.

  // How long listing may go on before the event loop runs again.
  void SetListingSlice(std::chrono::steady_clock::duration slice) { m_listingSlice = slice; }
  // Announces received but not yet listed.
  std::size_t WaitingAnnounces() const { return m_waiting.size(); }

  // Takes in an announce as the listener delivers it (widened to the long
  // form); `moreQueued` tells whether more events are queued behind it. It
  // is listed now or waits. A block of any other size is dropped: it
  // carries nothing to build a record from.
  CountUpdate TakeAnnounce(Block announce, bool moreQueued);
  // Lists waiting announces, oldest first, for one slice of time counted
  // from the first event of this pass of the event loop. Returns whether
  // some still wait. The count is to be written after it either way.
  bool ListWaitingSlice();
  // The event loop is about to get control back: the next event starts a
  // new slice.
  void EndOfPass() { m_listingSince = {}; }

  // The count the status bar is to show: that of the last announce handled.
  // Asking for it settles a write that was due.
  std::size_t TakeCountToShow();
  // Whether a write of the count is still to come for what was taken in:
  // one put off behind queued events, or one after waiting announces.
  bool CountWriteDue() const { return m_unitCountPending || !m_waiting.empty(); }

  // Forgets every record, row and waiting announce, as Scan and Exit do.
  void Clear();

  // --- The single-selection rule ---------------------------------------
  //
  // Every rule is given the list's selected-row count and the first selected
  // row (-1 when the count says some but none is found).

  // For a command acting on one unit: `noSelection` is the box of an empty
  // selection.
  UnitChoice ChooseForCommand(int selectedCount, long row, const char* noSelection) const;
  // For each command, with the checks that make the unit unfit for it
  // (tesk::UnfitFor, on the record's announce and status reply).
  UnitChoice ChooseFor(UnitAction action, int selectedCount, long row) const;
  // For an activation: the row to mark, or -1 after `*refusal` is set.
  long ChooseForActivation(int selectedCount, long row, const char** refusal) const;
  // A row was selected: its unit, or the box when the row has no record.
  UnitChoice Selected(long row) const;

  // --- Replies ------------------------------------------------------------
  //
  // A status reply or zone table names no unit: it belongs to the selected
  // one. `source` is the address the reply came from, network order as held,
  // 0 when unknown. A reply from a unicast address other than the one the
  // selected unit announced is another unit's: it is dropped without a word.
  // A unit that announced 0.0.0.0 or 255.255.255.255 takes a reply from any
  // address.

  // Keeps a status reply in the unit it belongs to and returns that unit; a
  // block of the wrong size is dropped without a word.
  UnitChoice TakeStatus(Block status, std::uint32_t source, int selectedCount, long row);

  // A zone table for the selected unit, taken in the form that unit's
  // software speaks, whichever form arrived. A table of the wrong form is
  // refused with its box.
  UnitChoice TakeZoneTable(Block table, std::uint32_t source, int selectedCount, long row);

 private:
  void List(Block announce);

  Clock m_clock;
  RowSink m_rowSink;
  CClockNodeList m_units;                 // owns its records
  std::vector<const CClockNode*> m_rows;  // list order; each row is its record's MAC
  std::deque<Block> m_waiting;            // announces not yet listed, in arrival order
  std::chrono::steady_clock::duration m_listingSlice = std::chrono::milliseconds(60);
  // When listing began without a return to the event loop; zero when it has
  // returned since.
  std::chrono::steady_clock::time_point m_listingSince{};
  std::size_t m_unitCount = 0;      // what the status bar is to show
  bool m_unitCountPending = false;  // a write of the count is due
};

}  // namespace tesk
