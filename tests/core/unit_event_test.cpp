// SPDX-License-Identifier: MIT

#include "protocol/unit_event.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "protocol/screening.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes into a block of the same size, so the event under test can own and give away
// its block while the source vector stays available for comparison.
tesk::Block BlockOf(const Bytes& bytes) {
  tesk::Block block = tesk::Block::Zeroed(bytes.size());
  std::memcpy(block.data(), bytes.data(), bytes.size());
  return block;
}

Bytes BytesOf(const tesk::Block& block) { return Bytes(block.data(), block.data() + block.size()); }

// 392 bytes in which neighbours differ by 13 modulo 256, so a shifted or shortened copy does not
// compare equal.
const Bytes kStatus = [] {
  Bytes bytes(392);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 1);
  return bytes;
}();

TEST(UnitDataEvent, IsAMenuCommandWithTheListenerId) {
  CUnitDataEvent event(tesk::ID_UNIT_STATUS, BlockOf(kStatus));
  EXPECT_EQ(event.GetEventType(), wxEVT_MENU);
  EXPECT_EQ(event.GetId(), tesk::ID_UNIT_STATUS);
  EXPECT_EQ(BytesOf(event.PeekBlock()), kStatus);
}

TEST(UnitDataEvent, TheBlockIsHandedOnOnce) {
  CUnitDataEvent event(tesk::ID_UNIT_STATUS, BlockOf(kStatus));
  // Viewed through the base class, as a menu handler receives it, so TakeUnitData has to find the
  // block-carrying type itself.
  wxCommandEvent& asCommand = event;
  EXPECT_EQ(BytesOf(tesk::TakeUnitData(asCommand)), kStatus);
  const tesk::Block second = tesk::TakeUnitData(asCommand);
  EXPECT_FALSE(second);
  EXPECT_EQ(second.size(), 0u);
  // Taking through the base reference emptied the event itself, not a copy of it.
  EXPECT_FALSE(event.PeekBlock());
}

TEST(UnitDataEvent, AMenuEventOfTheSameIdCarriesNoBlockAndNoSource) {
  wxCommandEvent plain(wxEVT_MENU, tesk::ID_UNIT_ANNOUNCE);
  EXPECT_FALSE(tesk::TakeUnitData(plain));
  EXPECT_EQ(tesk::UnitDataSource(plain), 0u);
}

// The sender stays with the event through the toolkit's copy, and after the
// block has been taken.
TEST(UnitDataEvent, TheSourceTravelsWithTheEventAndItsClone) {
  const std::uint32_t source = 0x1400000A;  // 10.0.0.20 as the wire holds it
  CUnitDataEvent original(tesk::ID_ZONE_TABLE, BlockOf(Bytes(604, 3)), source);
  EXPECT_EQ(original.Source(), source);
  std::unique_ptr<wxEvent> clone(original.Clone());
  auto* copy = dynamic_cast<wxCommandEvent*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(tesk::UnitDataSource(*copy), source);
  // Only the block leaves the event; the source is read again afterwards and must be unchanged.
  tesk::TakeUnitData(*copy);
  EXPECT_EQ(tesk::UnitDataSource(*copy), source);
}

// Posting through the toolkit copies the event; the copy owns a block of
// its own, so taking one leaves the other whole.
TEST(UnitDataEvent, ACloneOwnsACopyOfTheBlock) {
  CUnitDataEvent original(tesk::ID_UNIT_STATUS, BlockOf(kStatus));
  // State held by the toolkit's base class, which the clone must carry along with the block.
  original.SetInt(7);
  std::unique_ptr<wxEvent> clone(original.Clone());
  auto* copy = dynamic_cast<CUnitDataEvent*>(clone.get());
  ASSERT_NE(copy, nullptr) << "Clone() lost the block-carrying type";
  EXPECT_EQ(copy->GetEventType(), wxEVT_MENU);
  EXPECT_EQ(copy->GetId(), tesk::ID_UNIT_STATUS);
  EXPECT_EQ(copy->GetInt(), 7);
  ASSERT_TRUE(copy->PeekBlock());
  // Different storage shows a deep copy. The order below matters too: the clone's block is taken
  // first, and the original must still hold all its bytes.
  EXPECT_NE(copy->PeekBlock().data(), original.PeekBlock().data());

  EXPECT_EQ(BytesOf(copy->TakeBlock()), kStatus);
  EXPECT_EQ(BytesOf(original.PeekBlock()), kStatus);
}

TEST(UnitDataEvent, ACloneOfAnEmptiedEventIsEmpty) {
  CUnitDataEvent original(tesk::ID_UNIT_ANNOUNCE, BlockOf(Bytes(84, 1)));
  // The returned block is dropped at once, leaving the event with none, so Clone() has to cope
  // with having nothing to copy.
  original.TakeBlock();
  std::unique_ptr<wxEvent> clone(original.Clone());
  auto* copy = dynamic_cast<CUnitDataEvent*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->PeekBlock());
}

}  // namespace
