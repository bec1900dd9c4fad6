// SPDX-License-Identifier: MIT

#include "protocol/unit_event.h"

#include <utility>

namespace {

// Carries a datagram's block and sender through the wx event queue. Copying or cloning an event
// duplicates the block, while TakeBlock moves it out, so a clone made after that has no data. The
// free functions let a handler take any command event and sort out by its type whether it holds a
// block.
tesk::Block CopyOf(const tesk::Block& block) {
  if (!block) return {};
  return tesk::Block::CopyOf(block.data(), block.size(), block.size());
}

}  // namespace

// ----------------------------------------------------------------------------
// CUnitDataEvent
// ----------------------------------------------------------------------------

CUnitDataEvent::CUnitDataEvent(int id, tesk::Block block, std::uint32_t source)
    : wxCommandEvent(wxEVT_MENU, id), m_block(std::move(block)), m_source(source) {}

CUnitDataEvent::CUnitDataEvent(const CUnitDataEvent& other)
    : wxCommandEvent(other), m_block(CopyOf(other.m_block)), m_source(other.m_source) {}

tesk::Block CUnitDataEvent::TakeBlock() { return std::move(m_block); }

wxEvent* CUnitDataEvent::Clone() const { return new CUnitDataEvent(*this); }

namespace tesk {

Block TakeUnitData(wxCommandEvent& event) {
  auto* data = dynamic_cast<CUnitDataEvent*>(&event);
  return data ? data->TakeBlock() : Block();
}

// Works before or after TakeUnitData, since taking the block leaves the source in place.
std::uint32_t UnitDataSource(const wxCommandEvent& event) {
  const auto* data = dynamic_cast<const CUnitDataEvent*>(&event);
  return data ? data->Source() : 0;
}

}  // namespace tesk
