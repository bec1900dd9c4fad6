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
    : wxCommandEvent(wxEVT_MENU, id), block_(std::move(block)) {}

CUnitDataEvent::CUnitDataEvent(const CUnitDataEvent& other)
    : wxCommandEvent(other), block_(CopyOf(other.block_)) {}

tesk::Block CUnitDataEvent::TakeBlock() { return std::move(block_); }

wxEvent* CUnitDataEvent::Clone() const { return new CUnitDataEvent(*this); }

tesk::Block TakeUnitData(wxCommandEvent& event) {
  auto* data = dynamic_cast<CUnitDataEvent*>(&event);
  return data ? data->TakeBlock() : tesk::Block();
}
