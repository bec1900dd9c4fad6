// SPDX-License-Identifier: MIT

#include "units/zone_catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace tesk {
namespace {

// Builds the catalogue and checks that a label's position in the list equals the two-digit code it
// starts with. Callers can therefore use a list index as a location code, and inserting or
// dropping a label would shift every later one.
TEST(ZoneCatalogue, HasOneLabelPerCodeEachStartingWithItsCode) {
  const wxArrayString labels = BuildZoneCatalogue();
  ASSERT_EQ(labels.size(), 100u);
  for (std::size_t code = 0; code < labels.size(); ++code) {
    const std::string label = labels[code].utf8_string();
    SCOPED_TRACE("code " + std::to_string(code) + ": \"" + label + "\"");
    // Two digits, the three-character separator and at least one character of text make six.
    // Stopping here keeps the substr calls below within the label.
    ASSERT_GE(label.size(), 6u);
    EXPECT_EQ(std::stoi(label.substr(0, 2)), static_cast<int>(code));
    EXPECT_EQ(label.substr(2, 3), " - ");
  }
}

// Spelling, doubled slashes and spacing are compared exactly, so tidying a label breaks this test.
TEST(ZoneCatalogue, LabelsReadExactly) {
  struct Case {
    int code;
    const char* label;
  };
  // One or more of each kind, and the ones whose spelling is easy to tidy.
  const Case cases[] = {
      {0, "00 - UTC+0 (ZULU) UTC, GMT"},
      {3, "03 - CET/CEST Brussels, Frankfurt"},
      {4, "04 - UTC+2 (BRAVO) Jo'burg"},
      {23, "23 - UTC+7.5"},
      {41, "41 - UTC-12 (YANKEE)"},
      {59, "59 - PYT//PYST Asuncion"},
      {65, "65 - PMST/PMDT US Pierre & Miq."},
      {67, "67 - UTC - 2.5"},
      {69, "69 - UTC-1 (NOVEMBER) Cape Verdi"},
      {72, "72 - Morocco - Rabat, Casablanca"},
      {83, "83 - SST Apia"},
      {96, "96 - StopWatch"},
      {98, "98 - Custom Location code"},
      {99, "99 - Blank Display"},
  };
  const wxArrayString labels = BuildZoneCatalogue();
  // Stops the test before the loop indexes up to 99 in a shorter list.
  ASSERT_EQ(labels.size(), 100u);
  for (const Case& c : cases) {
    EXPECT_EQ(labels[c.code].utf8_string(), c.label) << "code " << c.code;
  }
}

TEST(ZoneCatalogue, UnusedCodesAre84To95And97) {
  const wxArrayString labels = BuildZoneCatalogue();
  ASSERT_EQ(labels.size(), 100u);
  for (int code = 0; code < 100; ++code) {
    const bool unused = (code >= 84 && code <= 95) || code == 97;
    // Compared in both directions: a used code such as 96 that ends in the unused text fails just
    // like one of the 13 unused codes that lacks it.
    EXPECT_EQ(labels[code].EndsWith(" - Unused"), unused) << "code " << code;
  }
}

}  // namespace
}  // namespace tesk
