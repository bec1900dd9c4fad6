// SPDX-License-Identifier: MIT

// The zone codec on hand-built tables: what a reply puts into the record and
// what a set carries back, byte for byte.
#include "protocol/zone_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "protocol/set_zones.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk {
namespace {

using unitwire::Bytes;
using unitwire::ZoneFields;
using unitwire::ZoneTableBytes;
using unitwire::ZoneTableFields;

using LegendField = std::array<std::uint8_t, zones::kLegendFieldSize>;

// Makes a 12-byte legend field from text, cutting what is too long and filling the rest with
// zeros. Both sides of the tests use it: the load tests encode such fields with ZoneTableBytes and
// read them back through a loader, and the write tests compare a builder's output with a table
// encoded the same way. Whole fields are compared, so bytes after the text count too.
LegendField Field(const std::string& bytes) {
  LegendField field{};
  for (std::size_t i = 0; i < field.size() && i < bytes.size(); ++i) {
    field[i] = static_cast<std::uint8_t>(bytes[i]);
  }
  return field;
}

// Compares every value the loaders can set. A field added to ZoneTable has to be added here as
// well, or the test that a refused block changes nothing will not notice it.
bool operator==(const ZoneTable& a, const ZoneTable& b) {
  return a.zonesPerPageCode == b.zonesPerPageCode && a.pageCount == b.pageCount &&
         a.holdTime == b.holdTime && a.location == b.location && a.flags == b.flags &&
         a.legendLength == b.legendLength && a.legend == b.legend;
}

// A table whose every value differs from what a zeroed reply would load.
ZoneTable Distinctive() {
  // The settings also differ from what bad bytes fall back to, 1 for the page count and 10 for the
  // hold time, so a loader that writes a default is noticed.
  ZoneTable t;
  t.zonesPerPageCode = 7;
  t.pageCount = 3;
  t.holdTime = 7;
  for (std::size_t j = 0; j < ZoneTable::kZones; ++j) {
    t.location[j] = static_cast<std::uint8_t>(200 + j);
    t.flags[j] = 0x80;
    t.legendLength[j] = 2;
    t.legend[j] = Field("Qz");
  }
  return t;
}

// Names the first differing byte, so a failed comparison says where.
std::string FirstDifference(const Bytes& actual, const Bytes& expected) {
  // Unequal sizes end the comparison here, so the loop can index both blocks by the size of one.
  if (actual.size() != expected.size()) {
    return "size " + std::to_string(actual.size()) + " != " + std::to_string(expected.size());
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i]) {
      std::ostringstream out;
      // The index is written before the switch to hex and so stays decimal. The casts make the
      // stream print numbers, since it would print a std::uint8_t as a character.
      out << "byte " << i << ": 0x" << std::hex << int(actual[i]) << " != 0x" << int(expected[i]);
      return out.str();
    }
  }
  return "";
}

// The high nibble is dropped before the range check: 0x13 gives 3, while 0x10 gives 0 and so
// becomes 1.
TEST(ZoneTableLoad, LongPageCountIsTheLowNibbleWhenOneToThreeElseOne) {
  struct Case {
    std::uint8_t byte;
    std::uint8_t expected;
  };
  const Case cases[] = {{0x01, 1}, {0x02, 2}, {0x03, 3}, {0x13, 3}, {0xF2, 2},
                        {0x00, 1}, {0x04, 1}, {0x0F, 1}, {0x10, 1}, {0xFF, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("page count byte " + std::to_string(c.byte));
    ZoneTableFields f;
    f.pageCountByte = c.byte;
    const Bytes reply = ZoneTableBytes(f);
    ZoneTable t;
    t.pageCount = 2;  // a replaced value must become 1, not stay
    ASSERT_TRUE(t.LoadLong(reply.data(), reply.size()));
    EXPECT_EQ(t.pageCount, c.expected);
  }
}

// Here the whole byte counts, unlike the page count: 20 is 0x14 and must survive, which a
// low-nibble mask would turn into 4.
TEST(ZoneTableLoad, LongHoldTimeIsKeptFromOneToTwentyElseTen) {
  struct Case {
    std::uint8_t byte;
    std::uint8_t expected;
  };
  const Case cases[] = {{1, 1}, {20, 20}, {7, 7}, {0, 10}, {21, 10}, {255, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE("hold time byte " + std::to_string(c.byte));
    ZoneTableFields f;
    f.holdTimeByte = c.byte;
    const Bytes reply = ZoneTableBytes(f);
    ZoneTable t;
    // No row expects 5, so a loader that leaves the old value in place fails every row.
    t.holdTime = 5;
    ASSERT_TRUE(t.LoadLong(reply.data(), reply.size()));
    EXPECT_EQ(t.holdTime, c.expected);
  }
}

TEST(ZoneTableLoad, ZonesPerPageCodeIsTheLowNibbleInBothForms) {
  struct Case {
    std::uint8_t byte;
    std::uint16_t expected;
  };
  // The nibble is not limited further: 0x0F stays 15, although the dialog has only ten rows to a
  // page.
  const Case cases[] = {{0x09, 9}, {0xF9, 9}, {0x0F, 15}, {0x10, 0}, {0xAB, 11}};
  for (const bool longForm : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(longForm ? "long" : "short") + " form, byte " +
                   std::to_string(c.byte));
      ZoneTableFields f;
      f.longForm = longForm;
      f.zonesPerPageByte = c.byte;
      const Bytes reply = ZoneTableBytes(f);
      ZoneTable t;
      ASSERT_TRUE(longForm ? t.LoadLong(reply.data(), reply.size())
                           : t.LoadShort(reply.data(), reply.size()));
      EXPECT_EQ(t.zonesPerPageCode, c.expected);
    }
  }
}

// Loading reduces the length modulo eleven, puts a zero at that index and clears bytes 10 and 11.
// The others stay: length byte 12 becomes 1, so B is replaced and CDEFGHIJ remains. At the longest
// length, 10, the closing zero falls on byte 10, still inside the field.
TEST(ZoneTableLoad, LegendLengthIsTakenModuloElevenAndTheFieldCleanedAfterIt) {
  struct Case {
    std::uint8_t lengthByte;
    std::uint8_t length;
    std::string field;  // the record's 12 legend bytes afterwards
  };
  // The unit sends "ABCDEFGHIJKL" in all twelve bytes.
  const Case cases[] = {
      {0, 0, std::string("\0BCDEFGHIJ\0\0", 12)},  {5, 5, std::string("ABCDE\0GHIJ\0\0", 12)},
      {10, 10, std::string("ABCDEFGHIJ\0\0", 12)}, {11, 0, std::string("\0BCDEFGHIJ\0\0", 12)},
      {12, 1, std::string("A\0CDEFGHIJ\0\0", 12)}, {255, 2, std::string("AB\0DEFGHIJ\0\0", 12)},
  };
  for (const bool longForm : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(longForm ? "long" : "short") + " form, length byte " +
                   std::to_string(c.lengthByte));
      ZoneTableFields f;
      f.longForm = longForm;
      f.zones.resize(4);
      f.zones[3].legendLength = c.lengthByte;
      f.zones[3].legend = Field("ABCDEFGHIJKL");
      const Bytes reply = ZoneTableBytes(f);
      ZoneTable t;
      ASSERT_TRUE(longForm ? t.LoadLong(reply.data(), reply.size())
                           : t.LoadShort(reply.data(), reply.size()));
      EXPECT_EQ(t.legendLength[3], c.length);
      EXPECT_EQ(t.legend[3], Field(c.field));
    }
  }
}

// Loading does not mask the flags or check locations against the catalogue. The flags run from
// 0xFF down to 0xE2 and must all come back whole; cutting them to two bits happens only when a set
// is built.
TEST(ZoneTableLoad, EntriesAreTakenAsSentWithFlagsWhole) {
  ZoneTableFields f;
  f.zones.resize(zones::kLongCount);
  for (std::size_t j = 0; j < f.zones.size(); ++j) {
    f.zones[j].location = static_cast<std::uint8_t>(j * 8);  // up to 232: beyond the catalogue
    f.zones[j].flags = static_cast<std::uint8_t>(0xFF - j);
    f.zones[j].legendLength = 1;
    // One letter followed by zeros is already clean, so the loaded field can be compared directly
    // with the one sent.
    f.zones[j].legend = Field(std::string(1, static_cast<char>('a' + j % 26)));
  }
  const Bytes reply = ZoneTableBytes(f);
  ZoneTable t;
  ASSERT_TRUE(t.LoadLong(reply.data(), reply.size()));
  for (std::size_t j = 0; j < zones::kLongCount; ++j) {
    SCOPED_TRACE("zone " + std::to_string(j));
    EXPECT_EQ(t.location[j], f.zones[j].location);
    EXPECT_EQ(t.flags[j], f.zones[j].flags);
    EXPECT_EQ(t.legendLength[j], 1);
    EXPECT_EQ(t.legend[j], f.zones[j].legend);
  }
}

TEST(ZoneTableLoad, ShortReplyLeavesPageSettingsAndZones16To29AsTheyWere) {
  ZoneTableFields f;
  f.longForm = false;
  f.zonesPerPageByte = 4;
  f.zones.resize(zones::kShortCount);
  for (std::size_t j = 0; j < f.zones.size(); ++j) {
    f.zones[j].location = static_cast<std::uint8_t>(j);
    f.zones[j].flags = 0x01;
    f.zones[j].legendLength = 3;
    // Four letters are sent with a length of 3, so the last one is replaced by the closing zero
    // and the record holds Osl.
    f.zones[j].legend = Field("Oslo");
  }
  Bytes reply = ZoneTableBytes(f);
  // Page bytes in a short reply mean nothing and must not be read.
  reply[zones::kPageCount] = 2;
  // Both planted values would be valid in a long reply and differ from the 3 and 7 already in the
  // record, so reading either of them would show.
  reply[zones::kHoldTime] = 15;

  const ZoneTable before = Distinctive();
  ZoneTable t = before;
  ASSERT_TRUE(t.LoadShort(reply.data(), reply.size()));
  EXPECT_EQ(t.zonesPerPageCode, 4);
  EXPECT_EQ(t.pageCount, before.pageCount);
  EXPECT_EQ(t.holdTime, before.holdTime);
  for (std::size_t j = 0; j < ZoneTable::kZones; ++j) {
    SCOPED_TRACE("zone " + std::to_string(j));
    const bool sent = j < zones::kShortCount;
    EXPECT_EQ(t.location[j], sent ? j : before.location[j]);
    EXPECT_EQ(t.flags[j], sent ? 0x01 : before.flags[j]);
    EXPECT_EQ(t.legendLength[j], sent ? 3 : before.legendLength[j]);
    EXPECT_EQ(t.legend[j], sent ? Field("Osl") : before.legend[j]);
  }
}

// The size must match the loader's form exactly, so a larger block is refused as well as a shorter
// one. The rows without data pass the right size, which makes the null pointer the only reason to
// refuse.
TEST(ZoneTableLoad, BlockOfTheWrongSizeIsNotReadAndChangesNothing) {
  ZoneTableFields shortFields;
  shortFields.longForm = false;
  const Bytes shortReply = ZoneTableBytes(shortFields);
  const Bytes longReply = ZoneTableBytes(ZoneTableFields{});
  struct Case {
    const char* name;
    bool longLoader;
    const std::uint8_t* data;
    std::size_t size;
  };
  const Case cases[] = {
      {"long table to the short loader", false, longReply.data(), longReply.size()},
      {"short table to the long loader", true, shortReply.data(), shortReply.size()},
      {"short table one byte short", false, shortReply.data(), shortReply.size() - 1},
      {"long table one byte short", true, longReply.data(), longReply.size() - 1},
      {"no data, short", false, nullptr, kZoneTableSize},
      {"no data, long", true, nullptr, kZoneTableLongSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from distinctive values shows a loader that clears or partly fills the record
    // before it refuses the block.
    const ZoneTable before = Distinctive();
    ZoneTable t = before;
    EXPECT_FALSE(c.longLoader ? t.LoadLong(c.data, c.size) : t.LoadShort(c.data, c.size));
    // EXPECT_TRUE is needed because the operator above sits in the unnamed namespace, where
    // EXPECT_EQ, which compares inside gtest, would not find it.
    EXPECT_TRUE(t == before);
  }
}

// What a set must carry for a record holding these zone values.
struct WriteCase {
  std::size_t zone;
  std::uint8_t location;
  std::uint8_t flags;
  std::uint8_t legendLength;
  std::string legend;  // 12 bytes as the record holds them
  // The record's flags masked with 0x03, so 0xFC goes out as 0x00 and 0x81 as 0x01.
  std::uint8_t sentFlags;
  // The record's length modulo eleven: 13 goes out as 2.
  std::uint8_t sentLength;
  // Each byte masked to seven bits, with a zero at the sent length and in the last two bytes. For
  // zones 16 and 29 this is unused, since the short form does not reach them.
  std::string sentShortLegend;
  std::string sentLongLegend;
};

// The zones sit at the edges of the forms: 0 and 15 bound the short one, 16 is the first that only
// the long one carries, and 29 is the last. In zone 1 the short form turns 0xC1 into 0x41 and 0xE9
// into 0x69, while the long form keeps both.
const WriteCase kWriteCases[] = {
    {0, 5, 0xFF, 3, std::string("Abc\0\0\0\0\0\0\0\0\0", 12), 0x03, 3,
     std::string("Abc\0\0\0\0\0\0\0\0\0", 12), std::string("Abc\0\0\0\0\0\0\0\0\0", 12)},
    {1, 0, 0x02, 4,
     std::string("\xC1"
                 "bc\xE9\0\0\0\0\0\0\0\0",
                 12),
     0x02, 4,
     std::string("\x41"
                 "bc\x69\0\0\0\0\0\0\0\0",
                 12),
     std::string("\xC1"
                 "bc\xE9\0\0\0\0\0\0\0\0",
                 12)},
    // A length the record should never hold still goes out reduced, with
    // the text ended where the unit will stop reading.
    {2, 150, 0xFC, 13, "XYZWVUTSRQPO", 0x00, 2, std::string("XY\0WVUTSRQ\0\0", 12),
     std::string("XY\0WVUTSRQ\0\0", 12)},
    {15, 99, 0x01, 10, std::string(12, '\xFF'), 0x01, 10,
     std::string(10, '\x7F') + std::string(2, '\0'),
     std::string(10, '\xFF') + std::string(2, '\0')},
    {16, 42, 0x81, 1, std::string("Z\0\0\0\0\0\0\0\0\0\0\0", 12), 0x01, 1,
     std::string("Z\0\0\0\0\0\0\0\0\0\0\0", 12), std::string("Z\0\0\0\0\0\0\0\0\0\0\0", 12)},
    {29, 255, 0x03, 0, std::string(12, '\0'), 0x03, 0, std::string(12, '\0'),
     std::string(12, '\0')},
};

ZoneTable TableFor(const WriteCase* cases, std::size_t count) {
  ZoneTable t;
  // None of the settings is zero, so a builder that sends the zones per page, or sends page
  // settings in the short form, differs from the expected block.
  t.zonesPerPageCode = 9;
  t.pageCount = 3;
  t.holdTime = 15;
  for (std::size_t i = 0; i < count; ++i) {
    const WriteCase& c = cases[i];
    t.location[c.zone] = c.location;
    t.flags[c.zone] = c.flags;
    t.legendLength[c.zone] = c.legendLength;
    t.legend[c.zone] = Field(c.legend);
  }
  return t;
}

// The expected set, written as a unit-side table with the wire values of
// the cases, then given the set's header.
Bytes ExpectedSet(bool longForm, std::uint8_t pageByte, std::uint8_t holdByte,
                  const Bytes& header) {
  ZoneTableFields f;
  f.longForm = longForm;
  f.pageCountByte = pageByte;
  f.holdTimeByte = holdByte;
  // A set leaves the zones-per-page byte at zero, whatever code the record holds.
  f.zonesPerPageByte = 0;
  f.zones.resize(longForm ? zones::kLongCount : zones::kShortCount);
  for (const WriteCase& c : kWriteCases) {
    // The short form has 16 entries, so the cases for zones 16 and 29 must be skipped or the index
    // below would run past the vector.
    if (c.zone >= f.zones.size()) continue;
    ZoneFields& z = f.zones[c.zone];
    z.location = c.location;
    z.flags = c.sentFlags;
    z.legendLength = c.sentLength;
    z.legend = Field(longForm ? c.sentLongLegend : c.sentShortLegend);
  }
  Bytes expected = ZoneTableBytes(f);
  // Has to follow the encoding, because the header replaces the first bytes of the finished
  // unit-side block.
  std::copy(header.begin(), header.end(), expected.begin());
  return expected;
}

// Twelve different values, so a shifted, reversed or shortened id changes the header.
const UnitId kSetUnit{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

Bytes HeaderOf(std::uint16_t type) {
  // The filler is not zero, so a byte that WriteCommandHeader leaves unwritten shows up as 0xEE in
  // the comparison and does not pass as an untouched zero.
  Bytes header(kShortCommandSize, 0xEE);
  WriteCommandHeader(header.data(), header.size(), type, kSetUnit);
  return header;
}

// The builders return arrays whose size depends on the form. Copying them into vectors lets one
// comparison serve both, and matches what BuildSetZones returns.
template <std::size_t N>
Bytes ToBytes(const std::array<std::uint8_t, N>& set) {
  return Bytes(set.begin(), set.end());
}

// The record holds page count 3 and hold time 15, yet both bytes are expected as zero. Zones 16
// and 29 are filled too and must not appear, which the size check in FirstDifference also covers.
TEST(ZoneTableWrite, ShortSetCarriesZones0To15WithFlagsAndLegendsMasked) {
  const ZoneTable t = TableFor(kWriteCases, std::size(kWriteCases));
  const Bytes set = ToBytes(BuildSetZonesShort(kSetUnit, t));
  const Bytes header = HeaderOf(MSG_SET_ZONES);
  // No page settings in the short form, whatever the record holds.
  EXPECT_EQ(FirstDifference(set, ExpectedSet(false, 0, 0, header)), "");
}

TEST(ZoneTableWrite, LongSetCarriesPageSettingsAndAll30ZonesWithLegendsUnchanged) {
  // Not const, because the page count is changed further down for the nibble check.
  ZoneTable t = TableFor(kWriteCases, std::size(kWriteCases));
  const Bytes set = ToBytes(BuildSetZonesLong(kSetUnit, t));
  const Bytes header = HeaderOf(MSG_SET_ZONES_LONG);
  EXPECT_EQ(FirstDifference(set, ExpectedSet(true, 3, 15, header)), "");
  // The form's builder and the one that picks it send the same.
  EXPECT_EQ(BuildSetZones(kSetUnit, t, true), set);
  // Checked for both values of the flag, so a builder choice that is swapped or ignores the flag
  // fails.
  EXPECT_EQ(BuildSetZones(kSetUnit, t, false), ToBytes(BuildSetZonesShort(kSetUnit, t)));

  // Only the low four bits of the page count travel.
  t.pageCount = 0x12;
  // 0x12 masked with 0x0F leaves 0x02.
  EXPECT_EQ(BuildSetZonesLong(kSetUnit, t)[zones::kPageCount], 0x02);
}

// Takes a reply through the record and back into a set. What lies between the named fields is lost
// because the record has no place for it. Leftovers inside a legend field are another matter:
// bytes 5 to 9 are kept and do go out again.
TEST(ZoneTableWrite, ReplyJunkOutsideTheFieldsNeverReachesTheSet) {
  ZoneTableFields f;
  f.pageCountByte = 2;
  f.holdTimeByte = 9;
  f.zonesPerPageByte = 0xF9;
  f.zones.resize(zones::kLongCount);
  for (std::size_t j = 0; j < f.zones.size(); ++j) {
    f.zones[j].location = static_cast<std::uint8_t>(j + 1);
    f.zones[j].flags = 0x01;
    f.zones[j].legendLength = 4;
    // After loading with length 4, the zero replaces 0xAA, 0xBB to 0xFF stay, and the last two
    // bytes are cleared, which is the field expected further down.
    f.zones[j].legend = Field(std::string("Rome\xAA\xBB\xCC\xDD\xEE\xFF\x11\x22", 12));
  }
  Bytes reply = ZoneTableBytes(f);
  // Bytes that a reply carries but a set must not: the head after the page
  // settings, and the reserved bytes of each entry.
  for (std::size_t i = kShortCommandSize; i < zones::kPageCount; ++i) reply[i] = 0x5A;
  // Starts one past the zones-per-page byte, since that one is a real field: 0xF9 loads as 9.
  for (std::size_t i = zones::kZonesPerPage + 1; i < zones::kFirstEntry; ++i) reply[i] = 0x5A;
  for (std::size_t j = 0; j < zones::kLongCount; ++j) {
    // The offset is where the entry begins, and the loops below fill only the gaps between its
    // fields, so location, flags, length and legend keep their values.
    std::uint8_t* e = &reply[zones::EntryOffset(j)];
    for (std::size_t i = zones::kEntryLocation + 1; i < zones::kEntryFlags; ++i) e[i] = 0xA5;
    for (std::size_t i = zones::kEntryLegendLength + 1; i < zones::kEntryLegend; ++i) e[i] = 0xA5;
  }
  ZoneTable t;
  ASSERT_TRUE(t.LoadLong(reply.data(), reply.size()));
  const Bytes set = ToBytes(BuildSetZonesLong(kSetUnit, t));
  const Bytes header = HeaderOf(MSG_SET_ZONES_LONG);

  // The junk was written into the encoded reply and not into f, so a copy of f gives a block
  // without it.
  ZoneTableFields clean = f;
  // The code 9 that was loaded from the reply must not be sent back.
  clean.zonesPerPageByte = 0;
  for (ZoneFields& z : clean.zones)
    z.legend = Field(std::string("Rome\0\xBB\xCC\xDD\xEE\xFF\0\0", 12));
  Bytes expected = ZoneTableBytes(clean);
  std::copy(header.begin(), header.end(), expected.begin());
  EXPECT_EQ(FirstDifference(set, expected), "");
}

}  // namespace
}  // namespace tesk
