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
  const auto rounds = QueryRounds(units, {0, 1, 2, 3, 4, 5, 6});
  const std::vector<std::vector<std::size_t>> expected = {{0, 6}, {1}, {2}, {3}, {4}, {5}};
  EXPECT_EQ(rounds, expected);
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
  };
  for (const Case& c : cases) EXPECT_EQ(Attribute(units, c.round, c.source), c.owner) << c.what;
}

}  // namespace
}  // namespace tesk::ctl
