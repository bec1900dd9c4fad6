// SPDX-License-Identifier: MIT

// The event that carries a received datagram from the listener thread to the
// main window.
//
// It is a menu-command event with the listener's id, as the window's event
// table expects. The block travels inside the event rather than as a raw
// client-data pointer: an event still queued when the window is destroyed is
// deleted without its handler running, and its block goes with it.
#pragma once

#include <wx/event.h>

#include <cstdint>

#include "protocol/block.h"

class CUnitDataEvent : public wxCommandEvent {
 public:
  // `source` is the sender's IPv4 address, network order as held (as a
  // record holds the unit's own); 0 when unknown.
  CUnitDataEvent(int id, tesk::Block block, std::uint32_t source = 0);
  CUnitDataEvent(const CUnitDataEvent& other);  // copies the block

  // Hands the block to the handler; the event keeps nothing afterwards.
  tesk::Block TakeBlock();
  const tesk::Block& PeekBlock() const { return m_block; }

  // Where the datagram came from: a reply names no unit, and this is the
  // only thing that tells whose it is.
  std::uint32_t Source() const { return m_source; }

  // Copies the block: a cloned event owns a block of its own.
  wxEvent* Clone() const override;

 private:
  tesk::Block m_block;
  std::uint32_t m_source = 0;
};

namespace tesk {

// The block of a listener event, or an empty block for a menu event of the
// same id that carries none.
Block TakeUnitData(wxCommandEvent& event);

// The sender of a listener event's datagram, or 0 for a menu event of the
// same id that carries none.
std::uint32_t UnitDataSource(const wxCommandEvent& event);

}  // namespace tesk
