// SPDX-License-Identifier: MIT

// Which announces are one unit, and which units a reply could not be told
// apart for: the rules the scan and the questions go by.
#include "ctl/queries.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/ctl/ctl_units.h"

namespace tesk::ctl {
namespace {

using test::Found;
using test::Named;
using unitwire::Ip;

TEST(Queries, AnnouncesAreOneUnitOnlyWithTheSameMacIdentifierAndAddress) {
  const unitwire::AnnounceFields base = Named("clock-1", 1);
  struct Case {
    const char* what;
    std::function<void(unitwire::AnnounceFields&)> change;
    bool same;
  };
  const Case cases[] = {
      {"heard twice", [](unitwire::AnnounceFields&) {}, true},
      {"renamed", [](unitwire::AnnounceFields& f) { f.hostName = "clock-2"; }, true},
      {"another address", [](unitwire::AnnounceFields& f) { f.address = Ip(10, 0, 0, 9); }, false},
      {"another identifier", [](unitwire::AnnounceFields& f) { f.unitId[5] ^= 0xFF; }, false},
      {"another MAC", [](unitwire::AnnounceFields& f) { f.mac[5] = 9; }, false},
  };
  for (const Case& c : cases) {
    unitwire::AnnounceFields other = base;
    c.change(other);
    EXPECT_EQ(SameUnit(Found(base), Found(other)), c.same) << c.what;
  }
}

TEST(Queries, OnlyAnAddressOfAUnitsOwnThatTwoAnnounceIsShared) {
  std::vector<FoundUnit> units;
  for (std::uint8_t last : {1, 2, 3, 4, 5, 6}) units.push_back(Found(Named("u", last)));
  units[1].announce.address = units[0].announce.address;  // two clocks, one static address
  units[3].announce.address = 0;                          // reached by broadcast, both
  units[4].announce.address = 0;
  units[5].announce.address = 0xFFFFFFFF;
  EXPECT_EQ(AddressShared(units), (std::vector<bool>{true, true, false, false, false, false}));
}

}  // namespace
}  // namespace tesk::ctl
