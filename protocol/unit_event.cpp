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

CUnitDataEvent::CUnitDataEvent(int id, tesk::Block block, std::uint32_t source)
    : wxCommandEvent(wxEVT_MENU, id), block_(std::move(block)), source_(source) {}

CUnitDataEvent::CUnitDataEvent(const CUnitDataEvent& other)
    : wxCommandEvent(other), block_(CopyOf(other.block_)), source_(other.source_) {}

tesk::Block CUnitDataEvent::TakeBlock() { return std::move(block_); }

wxEvent* CUnitDataEvent::Clone() const { return new CUnitDataEvent(*this); }

tesk::Block TakeUnitData(wxCommandEvent& event) {
  auto* data = dynamic_cast<CUnitDataEvent*>(&event);
  return data ? data->TakeBlock() : tesk::Block();
}

std::uint32_t UnitDataSource(const wxCommandEvent& event) {
  const auto* data = dynamic_cast<const CUnitDataEvent*>(&event);
  return data ? data->Source() : 0;
}
