// SPDX-License-Identifier: MIT

// Which unit a status reply or zone table belongs to, when the reply names
// none: by source address, and strictly one at a time where that cannot tell.
#include "ctl/attribution.h"

#include <gtest/gtest.h>

#include "tests/ctl/ctl_units.h"

namespace tesk::ctl {
namespace {

using test::Found;
using test::Named;
using unitwire::Ip;

// Starts from Named, which would give 10.0.0.<last>, and replaces the address before Found builds
// the announce. Name, MAC and identifier therefore stay distinct while addresses can be zero,
// broadcast or shared.
FoundUnit At(std::uint8_t last, std::uint32_t address) {
  auto f = Named("u" + std::to_string(last), last);
  f.address = address;
  return Found(f);
}

TEST(Attribution, RoundsKeepUnitsWithoutAnAddressOfTheirOwnApart) {
  const std::vector<FoundUnit> units = {
      At(1, Ip(10, 0, 0, 1)), At(2, 0), At(3, Ip(10, 0, 0, 3)), At(4, 0), At(5, 0xFFFFFFFF),
      At(6, Ip(10, 0, 0, 3)),  // a clash with 3
      At(7, Ip(10, 0, 0, 7)),
  };
  // The numbers are positions in units, one less than the last byte. Only 0 and 6 hold a usable
  // address nobody shares, so they go together; 1 and 3 are at zero, 4 is at broadcast, 2 and 5
  // clash, and each gets a round alone.
  const auto rounds = QueryRounds(units, {0, 1, 2, 3, 4, 5, 6});
  const std::vector<std::vector<std::size_t>> expected = {{0, 6}, {1}, {2}, {3}, {4}, {5}};
  EXPECT_EQ(rounds, expected);
  // A round keeps the order it was asked in: {6, 0} is not sorted.
  EXPECT_EQ(QueryRounds(units, {6, 0}), (std::vector<std::vector<std::size_t>>{{6, 0}}));
  EXPECT_TRUE(QueryRounds(units, {}).empty());
}

TEST(Attribution, RepliesGoToTheUnitTheyCanOnlyBelongTo) {
  const std::vector<FoundUnit> units = {
      At(1, Ip(10, 0, 0, 1)), At(2, 0), At(3, Ip(10, 0, 0, 3)), At(4, 0), At(5, Ip(10, 0, 0, 5)),
      At(6, Ip(10, 0, 0, 5)),
  };
  struct Case {
    const char* what;
    std::vector<std::size_t> round;
    std::uint32_t source;
    // An index into units, not a position within the round.
    std::optional<std::size_t> owner;
  };
  const Case cases[] = {
      {"by address", {0, 2}, Ip(10, 0, 0, 3), 2},
      {"a stranger's reply", {0, 2}, Ip(10, 0, 0, 9), std::nullopt},
      {"not a unit of this round", {0}, Ip(10, 0, 0, 3), std::nullopt},
      {"unit at 0.0.0.0 answering from anywhere", {1}, Ip(10, 77, 0, 2), 1},
      {"late reply of a unit with its own address", {3}, Ip(10, 0, 0, 1), std::nullopt},
      {"one of two at one address, asked alone", {4}, Ip(10, 0, 0, 5), 4},
      {"... and from elsewhere", {4}, Ip(10, 0, 0, 1), std::nullopt},
      {"two at one address asked together: the first", {5, 4}, Ip(10, 0, 0, 5), 5},
      {"unit at 0.0.0.0 answering from the address of one of two",
       {1},
       Ip(10, 0, 0, 5),
       std::nullopt},
      {"unit at 0.0.0.0 answering from the address of another unit",
       {1},
       Ip(10, 0, 0, 3),
       std::nullopt},
  };
  // The whole round indexed once decides as the single question does.
  const AddressBook book(units);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Attribute(units, c.round, c.source), c.owner);
    EXPECT_EQ(RoundAttribution(units, book, c.round).Owner(c.source), c.owner);
  }
}

TEST(Attribution, TheAddressBookCountsEachAddressOnce) {
  const std::vector<FoundUnit> units = {
      At(1, Ip(10, 0, 0, 1)), At(2, 0),          At(3, Ip(10, 0, 0, 3)),
      At(4, Ip(10, 0, 0, 3)), At(5, 0xFFFFFFFF), At(6, 0xFFFFFFFF),
  };
  const AddressBook book(units);
  struct Case {
    const char* what;
    std::size_t index;
    bool own;
  };
  for (const Case& c : {Case{"alone at its address", 0, true}, Case{"0.0.0.0", 1, false},
                        Case{"one of two", 2, false}, Case{"the other of two", 3, false},
                        Case{"255.255.255.255, twice", 4, false}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(book.HasAddressOfItsOwn(c.index), c.own);
    EXPECT_EQ(HasAddressOfItsOwn(units, c.index), c.own);
  }
  struct OwnerCase {
    const char* what;
    std::uint32_t address;
    std::optional<std::size_t> owner;
  };
  // Without a round to narrow the choice, a shared address has no owner, whereas Attribute gives
  // it to the unit that was asked.
  for (const OwnerCase& c :
       {OwnerCase{"its own", Ip(10, 0, 0, 1), 0},
        OwnerCase{"shared", Ip(10, 0, 0, 3), std::nullopt},
        OwnerCase{"nobody's", Ip(10, 0, 0, 9), std::nullopt}, OwnerCase{"0.0.0.0", 0, std::nullopt},
        OwnerCase{"255.255.255.255", 0xFFFFFFFF, std::nullopt}}) {
    EXPECT_EQ(book.OwnerOf(c.address), c.owner) << c.what;
  }
}

}  // namespace
}  // namespace tesk::ctl
