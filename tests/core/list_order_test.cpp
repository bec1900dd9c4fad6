// SPDX-License-Identifier: MIT

#include "units/list_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk {
namespace {

// SortedRow sees the rows only through a count and a callback. Since at() throws for an index
// outside the list, a search that reads too far fails the test.
long RowFor(const std::vector<std::string>& rows, const std::string& text) {
  return SortedRow(
      static_cast<long>(rows.size()), [&rows](long i) { return wxString(rows.at(i)); }, text);
}

struct PositionCase {
  const char* name;
  std::vector<std::string> rows;  // already in order
  std::string text;
  long row;
};

// The expected row equals the number of rows that do not sort after the text, so it runs from 0 to
// the list's size.
TEST(SortedRow, PlacesTextAfterEveryRowThatDoesNotSortAfterIt) {
  // "ALPHA" goes to row 1, after "alpha"; a comparison by character code would put it at 0. Digits
  // are compared as characters, so "clock-10" stands before "clock-2".
  const PositionCase cases[] = {
      {"empty list", {}, "alpha", 0},
      {"before all", {"beta", "gamma"}, "alpha", 0},
      {"between", {"alpha", "gamma"}, "beta", 1},
      {"after all", {"alpha", "beta"}, "gamma", 2},
      {"after an equal row", {"alpha", "beta", "gamma"}, "beta", 2},
      {"after all equal rows", {"beta", "beta", "beta"}, "beta", 3},
      {"case ignored, upper newcomer", {"alpha", "beta"}, "ALPHA", 1},
      {"case ignored, lower newcomer", {"Alpha", "BETA"}, "beta", 2},
      {"case ignored, mixed rows", {"alpha", "Beta", "delta"}, "CHARLIE", 2},
      {"prefix sorts first", {"clock-10", "clock-2"}, "clock", 0},
      {"digits before letters", {"1st", "a"}, "0", 0},
      {"empty name first", {"a", "b"}, "", 0},
      {"empty name after empty rows", {"", "a"}, "", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(RowFor(c.rows, c.text), c.row) << c.name;
}

// Rows as the list would hold them after inserting each name at the row the
// rule gives: tagged with their arrival so that equal names can be told
// apart.
std::vector<std::string> InsertAll(const std::vector<std::string>& names) {
  std::vector<std::string> rows;
  std::vector<std::string> tagged;
  for (std::size_t n = 0; n < names.size(); ++n) {
    // The search uses the untagged names: against "clock#0", a second "clock" would be a mere
    // prefix and sort before it.
    const long row = RowFor(rows, names[n]);
    // Both vectors take the insertion at the same row, which keeps them aligned.
    rows.insert(rows.begin() + row, names[n]);
    tagged.insert(tagged.begin() + row, names[n] + "#" + std::to_string(n));
  }
  return tagged;
}

// The number after # in a listed name is its place in arrivals, counted from 0.
struct SequenceCase {
  const char* name;
  std::vector<std::string> arrivals;
  std::vector<std::string> listed;
};

TEST(SortedRow, RepeatedInsertionKeepsOrderAndArrivalAmongEquals) {
  // In the first case beta takes row 0, alpha then takes row 0 and pushes beta down, and gamma
  // goes to row 2.
  const SequenceCase cases[] = {
      {"three units", {"beta", "alpha", "gamma"}, {"alpha#1", "beta#0", "gamma#2"}},
      {"reverse order", {"d", "c", "b", "a"}, {"a#3", "b#2", "c#1", "d#0"}},
      {"equal names by arrival", {"clock", "Clock", "CLOCK"}, {"clock#0", "Clock#1", "CLOCK#2"}},
      {"mixed case", {"Gamma", "alpha", "BETA"}, {"alpha#1", "BETA#2", "Gamma#0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(InsertAll(c.arrivals), c.listed) << c.name;
}

}  // namespace
}  // namespace tesk
