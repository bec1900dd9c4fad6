// SPDX-License-Identifier: MIT

// The rules every reader, editor and builder of a zone table shares.
#include "protocol/zone_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the constants and small functions that tell the short form from the long one, with one
// row for each form. The sizes differ by 448 bytes, which is 32 for each of the 14 further zones.
TEST(ZoneRules, EachFormCarriesItsZonesItsPageSettingsAndItsTypes) {
  struct Case {
    const char* name;
    bool longForm;
    std::size_t zones;
    bool pageSettings;
    std::uint16_t request, reply, set;
    std::size_t size;
  };
  const Case cases[] = {
      {"short", false, 16, false, MSG_GET_ZONES, MSG_ZONE_TABLE, MSG_SET_ZONES, 604},
      {"long", true, 30, true, MSG_GET_ZONES_LONG, MSG_ZONE_TABLE_LONG, MSG_SET_ZONES_LONG, 1052},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZoneCountOf(c.longForm), c.zones);
    // The count is also the first index that is not sent: 15 passes and 16 fails in the short
    // form, 29 and 30 in the long one. The cast to int is there because the index is signed, and a
    // negative one must be refused.
    EXPECT_TRUE(ZoneIsSent(c.longForm, static_cast<int>(c.zones) - 1));
    EXPECT_FALSE(ZoneIsSent(c.longForm, static_cast<int>(c.zones)));
    EXPECT_FALSE(ZoneIsSent(c.longForm, -1));
    EXPECT_EQ(CarriesPageSettings(c.longForm), c.pageSettings);
    EXPECT_EQ(ZoneRequestType(c.longForm), c.request);
    EXPECT_EQ(ZoneReplyType(c.longForm), c.reply);
    EXPECT_EQ(SetZonesType(c.longForm), c.set);
    EXPECT_EQ(ZoneTableSizeOf(c.longForm), c.size);
  }
  // Neither form of a set carries the zones per page, although a reply does.
  EXPECT_FALSE(kSetCarriesZonesPerPage);
}

// The sent flags are the byte masked with 0x03, and a set carries a byte fully only when that mask
// loses nothing. Thus 0x04 goes out as 0x00 and counts as not carried. Switching the calendar
// touches bit 0 alone: 0xF0 becomes 0xF1 and keeps its high bits.
TEST(ZoneRules, TheCalendarIsBitZeroAndASetCarriesTheLowTwoBits) {
  struct Case {
    const char* name;
    std::uint8_t flags;
    bool calendar;
    bool carried;
    std::uint8_t sent;
    std::uint8_t on;
    std::uint8_t off;
  };
  const Case cases[] = {
      {"none", 0x00, false, true, 0x00, 0x01, 0x00},
      {"calendar", 0x01, true, true, 0x01, 0x01, 0x00},
      {"bit 1 alone", 0x02, false, true, 0x02, 0x03, 0x02},
      {"both sent bits", 0x03, true, true, 0x03, 0x03, 0x02},
      {"bit 2, not sent", 0x04, false, false, 0x00, 0x05, 0x04},
      {"every bit", 0xFF, true, false, 0x03, 0xFF, 0xFE},
      {"high bits without the calendar", 0xF0, false, false, 0x00, 0xF1, 0xF0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsCalendar(c.flags), c.calendar);
    EXPECT_EQ(SetCarriesFlags(c.flags), c.carried);
    EXPECT_EQ(SentFlags(c.flags), c.sent);
    EXPECT_EQ(WithCalendar(c.flags, true), c.on);
    EXPECT_EQ(WithCalendar(c.flags, false), c.off);
  }
}

// Both forms stop at ten bytes, since eleven is 0 modulo eleven and would read back as no text.
// The short form also needs every byte below 0x80, because it sends seven bits.
TEST(ZoneRules, ALegendFitsAFormWhenItIsShortEnoughAndEveryByteIsSentAsItIs) {
  struct Case {
    const char* name;
    Bytes legend;
    bool shortFits;
    bool longFits;
  };
  const Case cases[] = {
      {"empty", {}, true, true},
      {"ASCII", {'L', 'O', 'N', 'D', 'O', 'N'}, true, true},
      {"ten bytes", Bytes(10, 'A'), true, true},
      {"eleven bytes", Bytes(11, 'A'), false, false},
      {"0x7F", {'A', 0x7F}, true, true},
      {"0x80", {'A', 0x80}, false, true},
      {"Latin-1 letter", {'M', 0xDC, 'N'}, false, true},
      {"ten 8-bit bytes", Bytes(10, 0xE9), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LegendFitsForm(c.legend, false), c.shortFits);
    EXPECT_EQ(LegendFitsForm(c.legend, true), c.longFits);
  }
  // Masking with 0x7F turns 0xDC into 0x5C, a different character, which is why such a legend does
  // not fit the short form.
  EXPECT_EQ(SentLegendByte(0xDC, false), 0x5C);
  EXPECT_EQ(SentLegendByte(0xDC, true), 0xDC);
}

TEST(ZoneRules, LegendBytesAreTheFirstLengthModuloElevenAndStoringKeepsTheRest) {
  ZoneTable t;
  const std::string held = "WXYZ123456";
  t.legend[4] = {'W', 'X', 'Y', 'Z', '1', '2', '3', '4', '5', '6', 0, 0};

  struct ReadCase {
    std::uint8_t lengthByte;
    std::string bytes;
  };
  // Length bytes above ten wrap instead of being capped: 15 leaves 4, and 255 leaves 2 because 23
  // times 11 is 253.
  for (const ReadCase& c : {ReadCase{0, ""}, ReadCase{4, "WXYZ"}, ReadCase{10, held},
                            ReadCase{11, ""}, ReadCase{15, "WXYZ"}, ReadCase{255, "WX"}}) {
    SCOPED_TRACE("length byte " + std::to_string(c.lengthByte));
    t.legendLength[4] = c.lengthByte;
    EXPECT_EQ(LegendBytes(t, 4), Bytes(c.bytes.begin(), c.bytes.end()));
  }

  struct StoreCase {
    const char* name;
    Bytes stored;
    std::uint8_t length;
    std::string field;
  };
  // Storing writes the text and one zero after it and leaves the later bytes alone. Twelve bytes
  // have length 12 modulo 11, so one Q is written, the zero replaces X, and YZ123456 stays. The
  // explicit 12 keeps the string from ending at its first zero.
  const StoreCase stores[] = {
      {"two bytes", {'A', 'B'}, 2, std::string("AB\0Z123456\0\0", 12)},
      {"nothing", {}, 0, std::string("\0XYZ123456\0\0", 12)},
      {"ten bytes", Bytes(10, 'Q'), 10, std::string("QQQQQQQQQQ\0\0", 12)},
      {"twelve bytes wrap to one", Bytes(12, 'Q'), 1, std::string("Q\0YZ123456\0\0", 12)},
  };
  for (const StoreCase& c : stores) {
    SCOPED_TRACE(c.name);
    ZoneTable s;
    // The reads above changed only the length byte of t, so its legend still holds the original
    // text for every store.
    s.legend[4] = t.legend[4];
    s.legendLength[4] = 10;
    StoreLegendBytes(s, 4, c.stored);
    EXPECT_EQ(s.legendLength[4], c.length);
    EXPECT_EQ(std::string(s.legend[4].begin(), s.legend[4].end()), c.field);
    EXPECT_EQ(s.legendLength[3], 0);  // the neighbours are untouched
    EXPECT_EQ(s.legend[5], (std::array<std::uint8_t, zones::kLegendFieldSize>{}));
  }
}

}  // namespace
}  // namespace tesk
