// SPDX-License-Identifier: MIT

// Choosing units from a scan: each selector kind, the filters, and the
// errors that list the candidates.
#include "ctl/selectors.h"

#include <gtest/gtest.h>

#include "tests/ctl/ctl_units.h"

namespace tesk::ctl {
namespace {

using test::Found;
using test::Named;
using unitwire::Ip;

class Selectors : public testing::Test {
 protected:
  void SetUp() override {
    m_units.push_back(Found(Named("Lobby-Zones", 1, 0x00010003)));
    m_units.push_back(Found(Named("master-a", 2, 0x00020000)));
    m_units.push_back(Found(Named("master-b", 3, 0x00020400)));
    m_units.push_back(Found(Named("Hall", 4, 0x00030000)));
    m_units.push_back(Found(Named("hall", 5, 0x00000000)));  // the same name, in another case
    auto atNowhere = Named("spare", 6);
    atNowhere.address = 0;
    m_units.push_back(Found(atNowhere));
  }

  std::vector<std::size_t> Pick(Selection s, bool one = false) {
    const Selected r = Select(m_units, s, one);
    EXPECT_TRUE(r.error.empty()) << r.error;
    return r.indices;
  }

  std::string Fault(Selection s, bool one = false) {
    const Selected r = Select(m_units, s, one);
    EXPECT_TRUE(r.indices.empty());
    return r.error;
  }

  std::vector<FoundUnit> m_units;
};

TEST_F(Selectors, EachKindOfUnitName) {
  struct Case {
    const char* selector;
    std::vector<std::size_t> expected;
  };
  const Case cases[] = {
      {"00:1A:2B:00:00:02", {1}},  // MAC as the window shows it
      {"00:1a:2b:00:00:03", {2}},  // lower case
      {"00-1A-2B-00-00-01", {0}},  // hyphens
      {"10.0.0.4", {3}},           // address
      {"010.000.000.002", {1}},    // leading zeros
      {"LOBBY-zones", {0}},        // host names regardless of case
      {"0.0.0.0", {5}},            // a unit without an address of its own
      {"hall", {3, 4}},            // two units, where several may be meant
  };
  for (const Case& c : cases) {
    Selection s;
    s.units = {c.selector};
    EXPECT_EQ(Pick(s), c.expected) << c.selector;
  }
}

TEST_F(Selectors, FiltersNarrowOrSelectOnTheirOwn) {
  Selection byModel;
  byModel.model = ModelClass::kMaster;
  EXPECT_EQ(Pick(byModel), (std::vector<std::size_t>{1, 2, 5}));

  Selection digital;
  digital.model = ModelClass::kDigital;
  EXPECT_EQ(Pick(digital), (std::vector<std::size_t>{3, 4}));

  Selection byGlob;
  byGlob.match = "MASTER-*";
  EXPECT_EQ(Pick(byGlob), (std::vector<std::size_t>{1, 2}));

  Selection both;
  both.match = "*a*";
  both.model = ModelClass::kMaster;
  EXPECT_EQ(Pick(both), (std::vector<std::size_t>{1, 2, 5}));

  Selection named;
  named.units = {"hall", "master-a"};
  named.model = ModelClass::kDigital;
  EXPECT_EQ(Pick(named), (std::vector<std::size_t>{3, 4}));

  Selection all;
  all.all = true;
  EXPECT_EQ(Pick(all).size(), m_units.size());
}

TEST_F(Selectors, FaultsListTheCandidates) {
  Selection unknown;
  unknown.units = {"no-such-clock"};
  const std::string none = Fault(unknown);
  EXPECT_NE(none.find("no unit matches \"no-such-clock\""), std::string::npos) << none;
  for (const char* mac : {"00:1A:2B:00:00:01", "00:1A:2B:00:00:06"}) {
    EXPECT_NE(none.find(mac), std::string::npos) << none;
  }

  Selection twice;
  twice.units = {"HALL"};
  const std::string ambiguous = Fault(twice, true);
  EXPECT_NE(ambiguous.find("\"HALL\" matches 2 units"), std::string::npos) << ambiguous;
  EXPECT_NE(ambiguous.find("00:1A:2B:00:00:04  10.0.0.4  Hall"), std::string::npos) << ambiguous;
  EXPECT_NE(ambiguous.find("00:1A:2B:00:00:05  10.0.0.5  hall"), std::string::npos) << ambiguous;
  EXPECT_EQ(ambiguous.find("master-a"), std::string::npos) << "only the two candidates";

  Selection many;
  many.model = ModelClass::kZones;
  many.match = "master*";
  EXPECT_NE(Fault(many).find("matches no unit"), std::string::npos);

  Selection several;
  several.model = ModelClass::kMaster;
  EXPECT_NE(Fault(several, true).find("3 units are selected where one is needed"),
            std::string::npos);

  const std::vector<FoundUnit> nobody;
  Selection any;
  any.units = {"clock"};
  EXPECT_NE(Select(nobody, any, false).error.find("no unit answered the scan"), std::string::npos);
}

TEST(SelectorKinds, AddressesThatAreNotWellFormedAreNotHostNames) {
  struct Case {
    const char* text;
    SelectorKind kind;
  };
  const Case cases[] = {
      {"00:1A:2B:3C:4D:5E", SelectorKind::kMac},
      {"00:1A:2B:3C:4D:5", SelectorKind::kHostName},
      {"00:1A:2B:3C:4D:5G", SelectorKind::kHostName},
      {"10.1.2.3", SelectorKind::kAddress},
      {"10.1.2", SelectorKind::kBadAddress},
      {"10.1.2.256", SelectorKind::kBadAddress},
      {"1.2.3.4.", SelectorKind::kBadAddress},
      {"clock.7", SelectorKind::kHostName},
      {"1234", SelectorKind::kHostName},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOf(c.text), c.kind) << c.text;
}

}  // namespace
}  // namespace tesk::ctl
