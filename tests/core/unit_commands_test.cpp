// SPDX-License-Identifier: MIT

// The unit's reading of the tool's commands, checked against annotated bytes
// and against the tool's own encoders.
#include "tools/unitwire/unit_commands.h"

#include <gtest/gtest.h>

#include "protocol/set_zones.h"
#include "protocol/zone_table.h"

namespace tesk::unitwire {
namespace {

// Builds a command of the given size, zero beyond its header, so a field that a test does not
// write reads as 0. The size is not tied to the type, which lets the refusal test pair a type with
// a wrong length.
Bytes Header(std::uint16_t type, std::size_t size) {
  Bytes b(size, 0);
  const UnitId id{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  WriteCommandHeader(b.data(), b.size(), type, id);
  return b;
}

TEST(SetNetworkDecoding, ReadsTheWorkedExampleFieldByField) {
  Bytes b = Header(MSG_SET_NETWORK, 266);
  // bytes 48-63: mode 0, then address, subnet and gateway in network order
  const std::uint8_t fields[] = {0x00, 0x00, 0x00, 0x00,   // IP mode 0 (static)
                                 0xC0, 0xA8, 0x01, 0x1E,   // 192.168.1.30
                                 0xFF, 0xFF, 0xFF, 0x00,   // 255.255.255.0
                                 0xC0, 0xA8, 0x01, 0x01};  // 192.168.1.1
  std::copy(std::begin(fields), std::end(fields), b.begin() + 48);
  const char name[] = "CLOCK1";
  // Copies the six letters without their NUL; the zero fill behind them ends the name.
  std::copy(name, name + 6, b.begin() + 138);

  const auto f = DecodeSetNetwork(b.data(), b.size());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->ipMode, 0);
  EXPECT_EQ(f->address, Ip(192, 168, 1, 30));
  EXPECT_EQ(f->subnet, Ip(255, 255, 255, 0));
  EXPECT_EQ(f->gateway, Ip(192, 168, 1, 1));
  EXPECT_EQ(f->hostName, "CLOCK1");
}

TEST(SetNetworkDecoding, ModeIsSignedAndTheNameEndsAtTheFieldOrAtNul) {
  struct Case {
    const char* name;
    // Written as an unsigned word and expected back as signed: 0xFFFFFFFF must read as -1, the
    // value for no mode chosen.
    std::uint32_t modeWord;
    std::string field;  // written at byte 138, at most 32 bytes
    std::int32_t mode;
    std::string hostName;
  };
  // The string with a NUL inside is built with an explicit length of 5, since the plain
  // constructor would stop at the NUL and never place "cd" behind it. The decoder must still
  // return just "ab".
  const Case cases[] = {
      {"no mode chosen", 0xFFFFFFFFu, "a", -1, "a"},
      {"full DHCP", 2, "", 2, ""},
      {"32 bytes, no NUL", 1, std::string(32, 'x'), 1, std::string(32, 'x')},
      {"NUL inside", 0, std::string("ab\0cd", 5), 0, "ab"},
      {"8-bit byte kept", 0, "Z\xFCrich", 0, "Z\xFCrich"},
  };
  for (const Case& c : cases) {
    Bytes b = Header(MSG_SET_NETWORK, 266);
    WriteU32(&b[48], c.modeWord);
    std::copy(c.field.begin(), c.field.end(), b.begin() + 138);
    // The name field covers bytes 138 to 169. In the case of 32 letters without a NUL, a decoder
    // reading one byte too far would return a 33rd character, this Z.
    b[170] = 'Z';  // beyond the field: never part of the name
    const auto f = DecodeSetNetwork(b.data(), b.size());
    ASSERT_TRUE(f) << c.name;
    EXPECT_EQ(f->ipMode, c.mode) << c.name;
    EXPECT_EQ(f->hostName, c.hostName) << c.name;
  }
}

// Here k counts from 0, so the four entries start at 48, 116, 184 and 252. The second is left
// untouched and must read as disabled with address 0, which would show a value spilling over from
// a neighbour.
TEST(SetNtpDecoding, ReadsEachEntryAtItsOwnOffset) {
  Bytes b = Header(MSG_SET_NTP, 320);
  // set entry k starts at 48 + 68k: mode, enabled, two zeros, address
  const std::uint8_t entry1[] = {0x00, 0x01, 0x00, 0x00, 0x0A, 0x01, 0x00, 0x01};
  const std::uint8_t entry3[] = {0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x09};
  std::copy(std::begin(entry1), std::end(entry1), b.begin() + 48);
  std::copy(std::begin(entry3), std::end(entry3), b.begin() + 184);
  // 252 is 48 + 68 * 3, and the enabled byte follows the mode byte. The decoder must return the 7
  // as it stands instead of reducing it to 1.
  b[252 + 1] = 7;  // entry 4 enabled with a value other than 1

  const auto f = DecodeSetNtp(b.data(), b.size());
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)[0].enabled, 1);
  EXPECT_EQ((*f)[0].address, Ip(10, 1, 0, 1));
  EXPECT_EQ((*f)[1].enabled, 0);
  EXPECT_EQ((*f)[1].address, 0u);
  EXPECT_EQ((*f)[2].enabled, 0);
  EXPECT_EQ((*f)[2].address, Ip(10, 0, 0, 9));
  EXPECT_EQ((*f)[3].enabled, 7);
}

// A round trip: one table goes through the tool's encoder in both forms, and the decoder must
// recover what each form carries. The short form has 16 zones and reads 0 for page count and hold
// time; the long form has 30 zones and both values.
TEST(SetZonesDecoding, ReadsWhatTheToolsZoneWritersProduce) {
  ZoneTable t;
  t.pageCount = 3;
  t.holdTime = 17;
  for (std::size_t j = 0; j < ZoneTable::kZones; ++j) {
    t.location[j] = static_cast<std::uint8_t>(j + 40);
    t.flags[j] = static_cast<std::uint8_t>(j % 4);
    // Runs from 0 to 10 and starts over, so empty and ten-byte legends both occur.
    t.legendLength[j] = static_cast<std::uint8_t>(j % 11);
    for (std::size_t i = 0; i < t.legendLength[j]; ++i) {
      t.legend[j][i] = static_cast<std::uint8_t>('A' + (i + j) % 26);
    }
  }
  // The loop gave zone 0 an empty legend, so it is replaced by one whose first byte has the top
  // bit set. 0xC1 without that bit is 0x41, the value expected from the short form.
  t.legend[0] = {0xC1, 'B', 0};
  t.legendLength[0] = 2;

  for (const bool isLong : {false, true}) {
    const Bytes b = BuildSetZones(UnitId{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, t, isLong);
    const auto f = DecodeSetZones(b.data(), b.size());
    const char* form = isLong ? "long" : "short";
    ASSERT_TRUE(f) << form;
    EXPECT_EQ(f->longForm, isLong) << form;
    EXPECT_EQ(f->pageCountByte, isLong ? 3 : 0) << form;
    EXPECT_EQ(f->holdTimeByte, isLong ? 17 : 0) << form;
    ASSERT_EQ(f->zones.size(), isLong ? 30u : 16u) << form;
    for (std::size_t j = 0; j < f->zones.size(); ++j) {
      EXPECT_EQ(f->zones[j].location, t.location[j]) << form << " zone " << j;
      EXPECT_EQ(f->zones[j].flags, t.flags[j] & 0x03) << form << " zone " << j;
      EXPECT_EQ(f->zones[j].legendLength, t.legendLength[j]) << form << " zone " << j;
    }
    // The short form clears the top bit of every legend byte.
    EXPECT_EQ(f->zones[0].legend[0], isLong ? 0xC1 : 0x41) << form;
    EXPECT_EQ(f->zones[0].legend[1], 'B') << form;
  }
}

TEST(CommandDecoding, RefusesAnyOtherTypeOrLength) {
  struct Case {
    std::uint16_t type;
    std::size_t length;
  };
  // Mixes lengths one off the right one, lengths that belong to another command, and
  // MSG_ZONE_TABLE with the 604 bytes of MSG_SET_ZONES, where only the type can give it away.
  const Case cases[] = {{MSG_SET_NETWORK, 265},    {MSG_SET_NETWORK, 267}, {MSG_SET_NTP, 266},
                        {MSG_SET_NTP, 319},        {MSG_SET_NTP, 321},     {MSG_SET_ZONES, 1052},
                        {MSG_SET_ZONES_LONG, 604}, {MSG_ZONE_TABLE, 604},  {MSG_SET_ZONES, 603}};
  for (const Case& c : cases) {
    const Bytes b = Header(c.type, c.length);
    // Every buffer goes to all three decoders, so a decoder that accepts another command's message
    // fails the test as well.
    const bool decoded = DecodeSetNetwork(b.data(), b.size()).has_value() ||
                         DecodeSetNtp(b.data(), b.size()).has_value() ||
                         DecodeSetZones(b.data(), b.size()).has_value();
    EXPECT_FALSE(decoded) << "type " << c.type << ", " << c.length << " bytes";
  }
  EXPECT_FALSE(DecodeSetNtp(nullptr, 320));
  // The buffer really holds 16 bytes, but 15 are declared: the refusal must come from the length
  // passed in.
  EXPECT_FALSE(CommandUnitId(Header(MSG_REBOOT, 16).data(), 15));
}

TEST(CommandCatalogue, LengthsAndNamesOfWhatAUnitAccepts) {
  struct Case {
    std::uint16_t type;
    // Types 1, 50, 66 and 68 have a name yet length 0: being known by name does not make a message
    // one that a unit accepts.
    std::size_t length;  // 0: no unit accepts it
    const char* name;
  };
  const Case cases[] = {
      {3, 76, "MSG_DISCOVER"},    {5, 266, "MSG_SET_NETWORK"},      {49, 16, "MSG_GET_STATUS"},
      {55, 320, "MSG_SET_NTP"},   {65, 16, "MSG_GET_ZONES"},        {67, 16, "MSG_GET_ZONES_LONG"},
      {71, 604, "MSG_SET_ZONES"}, {72, 1052, "MSG_SET_ZONES_LONG"}, {102, 16, "MSG_FIRMWARE_MODE"},
      {119, 16, "MSG_REBOOT"},    {1, 0, "MSG_ANNOUNCE"},           {50, 0, "MSG_STATUS"},
      {66, 0, "MSG_ZONE_TABLE"},  {68, 0, "MSG_ZONE_TABLE_LONG"},   {2, 0, "unknown"},
      {0xFFFF, 0, "unknown"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandLength(c.type), c.length) << "type " << c.type;
    // Compares the text, not the pointers.
    EXPECT_STREQ(MessageName(c.type), c.name) << "type " << c.type;
  }
}

}  // namespace
}  // namespace tesk::unitwire
