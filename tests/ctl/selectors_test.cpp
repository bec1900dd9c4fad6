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

// Sends selections through Select over six made-up units and checks the indices, the error text
// and the kind of fault that come back. Expected values are positions in m_units, so the order in
// SetUp matters and a new unit belongs at the end. Pick is for selections that must succeed, Fault
// for those that must select nothing. The SelectorKinds tests need no fleet: they check how a
// selector's text is classified and whether a selection names its units exactly.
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

  // The check on the error does not stop the test, so the caller still compares the indices after
  // a fault. By default several units may be selected; pass true for one where a command needs a
  // single unit.
  std::vector<std::size_t> Pick(Selection s, bool one = false) {
    const Selected r = Select(m_units, s, one);
    EXPECT_TRUE(r.error.empty()) << r.error;
    return r.indices;
  }

  // A fault must come with no indices at all, so a caller can't act on part of a selection.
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
  // Patterns disregard case as host names do: MASTER-* finds master-a and master-b.
  byGlob.match = "MASTER-*";
  EXPECT_EQ(Pick(byGlob), (std::vector<std::size_t>{1, 2}));

  Selection both;
  // The pattern alone matches indices 1 to 5, every name but Lobby-Zones; the model then drops
  // Hall and hall, which leaves 1, 2 and 5.
  both.match = "*a*";
  both.model = ModelClass::kMaster;
  EXPECT_EQ(Pick(both), (std::vector<std::size_t>{1, 2, 5}));

  Selection named;
  // The names give indices 1, 3 and 4, and the model removes 1. A named unit that a filter drops
  // is no fault as long as others remain.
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
  EXPECT_NE(none.find("\"no-such-clock\" did not answer"), std::string::npos) << none;
  // The first and the last MAC stand for the whole list: when nothing matches, the units that did
  // answer are offered.
  for (const char* mac : {"00:1A:2B:00:00:01", "00:1A:2B:00:00:06"}) {
    EXPECT_NE(none.find(mac), std::string::npos) << none;
  }

  Selection twice;
  // The message quotes the selector as typed, while each row below it shows the unit's own
  // spelling of the name.
  twice.units = {"HALL"};
  const std::string ambiguous = Fault(twice, true);
  EXPECT_NE(ambiguous.find("\"HALL\" matches 2 units"), std::string::npos) << ambiguous;
  EXPECT_NE(ambiguous.find("00:1A:2B:00:00:04  10.0.0.4  Hall"), std::string::npos) << ambiguous;
  EXPECT_NE(ambiguous.find("00:1A:2B:00:00:05  10.0.0.5  hall"), std::string::npos) << ambiguous;
  EXPECT_EQ(ambiguous.find("master-a"), std::string::npos) << "only the two candidates";

  Selection many;
  // The pattern matches master-a and master-b, but both are kMaster, so the two filters together
  // leave nothing.
  many.model = ModelClass::kZones;
  many.match = "master*";
  EXPECT_NE(Fault(many).find("matches no unit that answered"), std::string::npos);

  Selection several;
  several.model = ModelClass::kMaster;
  EXPECT_NE(Fault(several, true).find("3 units are selected where one is needed"),
            std::string::npos);

  // Select is called directly because Fault searches m_units. An empty scan has its own message,
  // as there are no candidates to list.
  const std::vector<FoundUnit> nobody;
  Selection any;
  any.units = {"clock"};
  EXPECT_NE(Select(nobody, any, false).error.find("no unit answered the scan"), std::string::npos);
}

// A script branches on the exit code: a unit that is off (1) against a
// selection that cannot be met as written (2).
TEST_F(Selectors, AFaultSaysWhetherTheUnitIsSilentOrTheSelectionAmbiguous) {
  struct Case {
    const char* what;
    std::vector<std::string> units;
    std::string match;
    bool one;
    SelectFault fault;
  };
  // One silent name fails the whole selection even though master-a answers. The shared name hall
  // is a fault only where one unit is wanted.
  const Case cases[] = {
      {"a MAC nobody answers for", {"00:1A:2B:00:00:99"}, "", false, SelectFault::kNotAnswering},
      {"an address nobody answers for", {"10.0.0.99"}, "", false, SelectFault::kNotAnswering},
      {"a host name nobody carries", {"no-such-clock"}, "", false, SelectFault::kNotAnswering},
      {"a pattern nobody matches", {}, "nothing-*", false, SelectFault::kNotAnswering},
      {"one of two names silent", {"master-a", "master-z"}, "", false, SelectFault::kNotAnswering},
      {"a shared host name where one is meant", {"hall"}, "", true, SelectFault::kAmbiguous},
      {"a shared host name in bulk", {"hall"}, "", false, SelectFault::kNone},
      {"a MAC that answers", {"00:1A:2B:00:00:02"}, "", true, SelectFault::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Selection s;
    s.units = c.units;
    s.match = c.match;
    const Selected r = Select(m_units, s, c.one);
    EXPECT_EQ(r.fault, c.fault) << r.error;
    // The error text and the fault must agree: text is present exactly when the fault is not
    // kNone.
    EXPECT_EQ(r.error.empty(), c.fault == SelectFault::kNone) << r.error;
  }
}

// Two units that share a MAC are two units; the MAC alone names neither,
// even where several units may be meant.
TEST_F(Selectors, AMacTwoUnitsShareIsAmbiguousAndListsBoth) {
  // Number 2 gives the clone the MAC of master-a; its address and unitId are then changed, so that
  // the two count as separate units.
  auto clone = Named("master-a-clone", 2, 0x00020000);
  clone.address = Ip(10, 0, 0, 42);
  clone.unitId[0] = 0x42;
  m_units.push_back(Found(clone));
  // A shared host name selects both units when several may be meant; a shared MAC is refused in
  // both modes.
  for (bool one : {false, true}) {
    SCOPED_TRACE(one ? "one unit wanted" : "several may be meant");
    Selection s;
    s.units = {"00:1a:2b:00:00:02"};
    const Selected r = Select(m_units, s, one);
    EXPECT_EQ(r.fault, SelectFault::kAmbiguous);
    EXPECT_TRUE(r.indices.empty());
    EXPECT_NE(r.error.find("is ambiguous: 2 units answer for it"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("10.0.0.2  master-a"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("10.0.0.42  master-a-clone"), std::string::npos) << r.error;
  }
}

TEST_F(Selectors, ExcludeLeavesOutWhatItMatches) {
  Selection s;
  s.model = ModelClass::kMaster;
  // Of the kMaster units 1, 2 and 5, the first pattern drops master-b and the second drops spare,
  // which leaves index 1.
  s.exclude = {"MASTER-B", "sp*"};
  EXPECT_EQ(Pick(s), (std::vector<std::size_t>{1}));

  Selection everyone;
  everyone.all = true;
  // Excluding everything is a fault and not an empty success, and the message repeats the options
  // that led to it.
  everyone.exclude = {"*"};
  EXPECT_NE(Fault(everyone).find("--all --exclude \"*\" matches no unit"), std::string::npos);
}

// Only a selection that names each unit by MAC or address can end its scan
// when they have answered; a name or a pattern may match one more unit.
TEST(SelectorKinds, OnlyMacsAndAddressesNameUnitsExactly) {
  struct Case {
    const char* what;
    Selection selection;
    bool exact;
  };
  Selection mac;
  mac.units = {"00:1A:2B:3C:4D:5E", "10.1.2.3"};
  // Each variant copies the exact selection and adds one thing, so that addition alone accounts
  // for the change to false.
  Selection name = mac;
  name.units.push_back("clock-1");
  Selection narrowed = mac;
  narrowed.match = "clock-*";
  Selection excluded = mac;
  excluded.exclude = {"x"};
  Selection all;
  all.all = true;
  const Case cases[] = {{"MAC and address", mac, true},
                        {"and a host name", name, false},
                        {"narrowed by --match", narrowed, false},
                        {"narrowed by --exclude", excluded, false},
                        {"--all", all, false},
                        {"nothing", Selection{}, false}};
  // The empty selection must give false, although a plain test that every named unit is exact
  // would hold for an empty list.
  for (const Case& c : cases) EXPECT_EQ(NamesUnitsExactly(c.selection), c.exact) << c.what;

  const FoundUnit unit = Found(Named("clock-1", 7));
  EXPECT_TRUE(IsNamedBy(unit, "00:1a:2b:00:00:07"));
  EXPECT_TRUE(IsNamedBy(unit, "10.0.0.7"));
  EXPECT_FALSE(IsNamedBy(unit, "clock-1")) << "a host name is no exact name";
  EXPECT_FALSE(IsNamedBy(unit, "10.0.0.8"));
}

TEST(SelectorKinds, AddressesThatAreNotWellFormedAreNotHostNames) {
  struct Case {
    const char* text;
    SelectorKind kind;
  };
  // A malformed MAC falls back to a host name, but dotted numbers that form no address get
  // kBadAddress: 10.1.2 is too short, 256 exceeds 255 and 1.2.3.4. ends in a dot. Letters, as in
  // clock.7, or digits without a dot, as in 1234, still make a host name.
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
