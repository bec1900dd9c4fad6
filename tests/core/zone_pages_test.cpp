// SPDX-License-Identifier: MIT

// Which zone each row of the time zone dialog edits, and how its controls'
// values become zone values.
#include "dialogs/zone_pages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tesk {
namespace {

TEST(ZoneForRow, PagesListTheirZonesFromTheHighestDown) {
  struct Case {
    std::uint16_t code;
    int page;
    int row;
    int zone;
  };
  const Case cases[] = {
      // Ten zones per page: 9..0, 19..10, 29..20.
      {9, 0, 0, 9},
      {9, 0, 9, 0},
      {9, 1, 0, 19},
      {9, 1, 9, 10},
      {9, 2, 0, 29},
      {9, 2, 9, 20},
      // Five per page: rows 6 to 10 show nothing.
      {4, 0, 0, 4},
      {4, 0, 4, 0},
      {4, 0, 5, kNoZone},
      {4, 1, 0, 9},
      {4, 2, 0, 14},
      {4, 2, 4, 10},
      {4, 2, 9, kNoZone},
      // One per page.
      {0, 0, 0, 0},
      {0, 1, 0, 1},
      {0, 2, 0, 2},
      {0, 0, 1, kNoZone},
      // More than ten per page: rows past zone 29 show nothing.
      {10, 0, 0, 10},
      {10, 1, 0, 21},
      {10, 2, 0, kNoZone},  // 32
      {10, 2, 2, kNoZone},  // 30
      {10, 2, 3, 29},
      {15, 0, 0, 15},
      {15, 0, 9, 6},
      {15, 1, 0, kNoZone},  // 31
      {15, 1, 1, kNoZone},  // 30
      {15, 1, 2, 29},
      {15, 1, 9, 22},
      {15, 2, 9, kNoZone},  // 38
      // Outside the dialog's grid.
      {9, 3, 0, kNoZone},
      {9, 0, 10, kNoZone},
      {9, -1, 0, kNoZone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoneForRow(c.code, c.page, c.row), c.zone)
        << "code " << c.code << ", page " << c.page << ", row " << c.row;
  }
}

TEST(ZoneForRow, NoCodeReachesOutsideTheRecordOrGivesTwoRowsOneZone) {
  for (std::uint16_t code = 0; code <= 15; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    const int perPage = code + 1;
    std::set<int> shown;
    for (int p = 0; p < kZonePages; ++p) {
      for (int r = 0; r < kZoneRows; ++r) {
        const int z = ZoneForRow(code, p, r);
        if (r >= perPage) {
          EXPECT_EQ(z, kNoZone) << "page " << p << ", row " << r;
        }
        if (z == kNoZone) continue;
        EXPECT_GE(z, 0);
        EXPECT_LT(z, 30);
        EXPECT_TRUE(shown.insert(z).second) << "zone " << z << " shown twice";
      }
    }
    // Up to ten per page the three pages show zones 0 to 3Z-1, all of them.
    if (perPage <= kZoneRows) {
      EXPECT_EQ(shown.size(), static_cast<std::size_t>(3 * perPage));
      EXPECT_EQ(*shown.rbegin(), 3 * perPage - 1);
    }
  }
}

TEST(ZoneForm, TheShortFormTakesZones0To15AndOffersThePagesThatHoldThem) {
  struct SentCase {
    bool longForm;
    int zone;
    bool sent;
  };
  for (const SentCase& c :
       {SentCase{false, 0, true}, SentCase{false, 15, true}, SentCase{false, 16, false},
        SentCase{false, 29, false}, SentCase{true, 16, true}, SentCase{true, 29, true},
        SentCase{true, 30, false}, SentCase{false, kNoZone, false},
        SentCase{true, kNoZone, false}}) {
    EXPECT_EQ(ZoneIsSent(c.longForm, c.zone), c.sent)
        << (c.longForm ? "long" : "short") << " form, zone " << c.zone;
  }

  struct PagesCase {
    std::uint16_t code;
    std::uint8_t pages;
  };
  // Ten per page: page 2 holds zones 10 to 15 among 16 to 19; page 3 only
  // zones the short set drops. Seven per page: page 3 shows 20 to 14.
  // Twelve: page 2 shows 23 to 14; thirteen: 25 to 16, so one page.
  for (const PagesCase& c :
       {PagesCase{0, 3}, PagesCase{4, 3}, PagesCase{6, 3}, PagesCase{7, 2}, PagesCase{9, 2},
        PagesCase{11, 2}, PagesCase{12, 1}, PagesCase{15, 1}}) {
    EXPECT_EQ(ShortFormPages(c.code), c.pages) << "code " << c.code;
  }
}

TEST(ZoneChoices, PageCountLocationAndSelectionFollowTheirModuloRules) {
  struct PageCase {
    int selection;
    std::uint8_t pages;
  };
  for (const PageCase& c :
       {PageCase{0, 1}, PageCase{1, 2}, PageCase{2, 3}, PageCase{3, 1}, PageCase{kNoChoice, 1}}) {
    EXPECT_EQ(PageCountFromChoice(c.selection), c.pages) << "selection " << c.selection;
  }
  struct LocationCase {
    int selection;
    std::uint8_t location;
  };
  for (const LocationCase& c :
       {LocationCase{0, 0}, LocationCase{96, 96}, LocationCase{97, 97}, LocationCase{99, 99},
        LocationCase{kNoChoice, 255}, LocationCase{101, 0}}) {
    EXPECT_EQ(LocationFromChoice(c.selection), c.location) << "selection " << c.selection;
  }
  struct ShowCase {
    std::uint8_t location;
    int selection;
  };
  for (const ShowCase& c : {ShowCase{0, 0}, ShowCase{97, 97}, ShowCase{99, 99},
                            ShowCase{100, kNoChoice}, ShowCase{255, kNoChoice}}) {
    EXPECT_EQ(ChoiceForLocation(c.location), c.selection) << "location " << int(c.location);
  }
}

std::array<std::uint8_t, 12> Field(const std::string& bytes) {
  std::array<std::uint8_t, 12> field{};
  for (std::size_t i = 0; i < field.size() && i < bytes.size(); ++i) {
    field[i] = static_cast<std::uint8_t>(bytes[i]);
  }
  return field;
}

TEST(ZoneLegends, TextIsTheFirstLengthModuloElevenBytes) {
  struct Case {
    std::uint8_t length;
    const char* text;
  };
  for (const Case& c :
       {Case{0, ""}, Case{3, "Hel"}, Case{10, "Hellowor12"}, Case{11, ""}, Case{12, "H"}}) {
    ZoneTable t;
    t.legend[5] = Field("Hellowor12");
    t.legendLength[5] = c.length;
    EXPECT_EQ(LegendText(t, 5).utf8_string(), c.text) << "length " << int(c.length);
  }
}

TEST(ZoneLegends, StoringSetsLengthAndEndsTheTextKeepingTheRest) {
  struct Case {
    const wchar_t* text;
    std::uint8_t length;
    std::string field;
  };
  // Zone 7 holds "WXYZ123456" (length 10) before each store.
  const Case cases[] = {
      {L"AB", 2, std::string("AB\0Z123456\0\0", 12)},
      {L"", 0, std::string("\0XYZ123456\0\0", 12)},
      {L"ABCDEFGHIJ", 10, std::string("ABCDEFGHIJ\0\0", 12)},
      // No 8-bit character set has a byte for U+4E2D.
      {L"A\u4E2DB", 3,
       std::string("A?B\0"
                   "123456\0\0",
                   12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("legend \"" + wxString(c.text).utf8_string() + "\"");
    ZoneTable t;
    t.legend[7] = Field("WXYZ123456");
    t.legendLength[7] = 10;
    StoreLegend(t, 7, c.text);
    EXPECT_EQ(t.legendLength[7], c.length);
    EXPECT_EQ(t.legend[7], Field(c.field));
    EXPECT_EQ(t.legendLength[6], 0);  // neighbours untouched
    EXPECT_EQ(t.legend[8], Field(""));
  }
}

}  // namespace
}  // namespace tesk
