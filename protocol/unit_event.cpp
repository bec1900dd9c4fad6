#include "protocol/unit_event.h"

#include <utility>

namespace {

tesk::Block CopyOf(const tesk::Block& block) {
  if (!block) return {};
  return tesk::Block::CopyOf(block.data(), block.size(), block.size());
}

}  // namespace

// ----------------------------------------------------------------------------
// CUnitDataEvent
// ----------------------------------------------------------------------------

CUnitDataEvent::CUnitDataEvent(int id, tesk::Block block)
    : wxCommandEvent(wxEVT_MENU, id), m_block(std::move(block)) {}

CUnitDataEvent::CUnitDataEvent(const CUnitDataEvent& other)
    : wxCommandEvent(other), m_block(CopyOf(other.m_block)) {}

tesk::Block CUnitDataEvent::TakeBlock() { return std::move(m_block); }

wxEvent* CUnitDataEvent::Clone() const { return new CUnitDataEvent(*this); }

namespace tesk {

Block TakeUnitData(wxCommandEvent& event) {
  auto* data = dynamic_cast<CUnitDataEvent*>(&event);
  return data ? data->TakeBlock() : Block();
}

}  // namespace tesk
