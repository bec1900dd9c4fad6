// SPDX-License-Identifier: MIT

#include "units/format.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "protocol/messages.h"
#include "tests/core/wx_text.h"

namespace tesk {
namespace {

using test::Utf8;

// ---------------------------------------------------------------------------
// Numbers as texts.

TEST(FormatMac, TwoUppercaseDigitsPerByte) {
  // FormatMac takes a pointer and no length, so each case must supply all six bytes itself.
  struct Case {
    const char* name;
    // A heap block of exactly six bytes lets a memory checker such as AddressSanitizer see a read
    // past the sixth byte, which a larger buffer would hide.
    std::vector<std::uint8_t> bytes;  // exactly six, on the heap
    std::string expected;
  };
  const Case cases[] = {
      {"leading zeros kept", {0x00, 0x0A, 0xFF, 0x10, 0x20, 0x3B}, "00:0A:FF:10:20:3B"},
      {"typical", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "00:1A:2B:3C:4D:5E"},
      {"letters uppercase", {0xAB, 0xCD, 0xEF, 0xab, 0xcd, 0xef}, "AB:CD:EF:AB:CD:EF"},
      {"all zero", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "00:00:00:00:00:00"},
      {"all set", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "FF:FF:FF:FF:FF:FF"},
      {"order kept", {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, "01:02:03:04:05:06"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8(FormatMac(c.bytes.data())), c.expected);
  }
}

// ReadAddress and FormatAddress are checked as a pair: the first byte on the wire must come out as
// the first number, whatever the value passed between them looks like.
TEST(FormatAddress, BytesInMemoryOrderAsDecimals) {
  struct Case {
    const char* name;
    std::uint8_t bytes[4];  // as on the wire
    std::string expected;
  };
  const Case cases[] = {
      {"unit", {0xC0, 0xA8, 0x01, 0x14}, "192.168.1.20"},
      {"private", {0x0A, 0x00, 0x00, 0x01}, "10.0.0.1"},
      {"mask", {0xFF, 0xFF, 0xFF, 0x00}, "255.255.255.0"},
      {"no address", {0x00, 0x00, 0x00, 0x00}, "0.0.0.0"},
      {"broadcast", {0xFF, 0xFF, 0xFF, 0xFF}, "255.255.255.255"},
      {"first byte first", {0x01, 0x02, 0x03, 0x04}, "1.2.3.4"},
      {"high bit unsigned", {0x80, 0x81, 0xFE, 0x7F}, "128.129.254.127"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8(FormatAddress(ReadAddress(c.bytes))), c.expected);
  }
}

// Each byte is written in hex on its own, without padding: 0x0A05 splits into 0x0A and 0x05 and
// gives "A.5". The text is therefore no decimal fraction: "1.10" (low byte 16) is a higher version
// than "1.3".
TEST(FormatVersion, HighByteDotLowByteInHex) {
  struct Case {
    std::uint16_t version;
    std::string expected;
  };
  const Case cases[] = {
      {0x0254, "2.54"}, {0x01B6, "1.B6"},  {0x0A10, "A.10"},  {0x0000, "0.0"},
      {0x0A05, "A.5"},  {0x1234, "12.34"}, {0xFFFF, "FF.FF"}, {0x0100, "1.0"},
      {0x00FF, "0.FF"}, {0x0103, "1.3"},   {0x0110, "1.10"},  {0xABCD, "AB.CD"},
  };
  for (const Case& c : cases) {
    // The trace shows the version in decimal, so a failure for 0x0254 is reported as version 596.
    SCOPED_TRACE("version " + std::to_string(c.version));
    EXPECT_EQ(Utf8(FormatVersion(c.version)), c.expected);
  }
}

// Zero must still give one digit, "0", so dropping leading zeros may not empty the text.
TEST(FormatStatusByte, UppercaseHexWithoutLeadingZeros) {
  struct Case {
    std::uint8_t value;
    std::string expected;
  };
  const Case cases[] = {
      {0x0C, "C"}, {0x00, "0"}, {0x0A, "A"}, {0x10, "10"}, {0xA7, "A7"}, {0xFF, "FF"}, {0x09, "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    EXPECT_EQ(Utf8(FormatStatusByte(c.value)), c.expected);
  }
}

// Unlike the version and the status byte, the word keeps its leading zeros: 0x408 gives
// "0x00000408". Only the digits are uppercase; the x of the prefix stays small.
TEST(FormatDeviceType, EightUppercaseDigits) {
  struct Case {
    std::uint32_t word;
    std::string expected;
  };
  const Case cases[] = {
      {0x00020000, "0x00020000"}, {0x00000000, "0x00000000"}, {0xFF020200, "0xFF020200"},
      {0xabcdef01, "0xABCDEF01"}, {0x00000408, "0x00000408"}, {0xFFFFFFFF, "0xFFFFFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Utf8(FormatDeviceType(c.word)), c.expected);
  }
}

// ---------------------------------------------------------------------------
// Code-to-name tables. Each is checked for every value a byte can hold: the
// named codes give their names, every other code the fallback.

using Names = std::map<int, std::string>;

// Fn is a template parameter so that both plain functions and lambdas fit; IpModeName needs a
// lambda, because it takes a version besides the code.
template <typename Fn>
void ExpectTable(const char* what, Fn name, const Names& named, const std::string& fallback) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int code = 0; code <= 255; ++code) {
    SCOPED_TRACE(std::string(what) + " code " + std::to_string(code));
    const auto it = named.find(code);
    // A code missing from the map must give the fallback, so the test also fails when the function
    // names a code that the map does not list.
    EXPECT_EQ(Utf8(name(static_cast<std::uint8_t>(code))),
              it == named.end() ? fallback : it->second);
  }
}

// The limit of 438 is 0x01B6. The value 0xB501 is 437 (0x01B5) with its bytes swapped: it passes
// as it stands, but would fall below the limit if the function swapped it.
TEST(IpModeName, NamedFromVersionFourThirtyEight) {
  // Codes 2 and 3 share one name; 6 to 255 must give "Unknown".
  const Names named = {
      {0, "Static"},    {1, "DHCP"},        {2, "Full DHCP"},
      {3, "Full DHCP"}, {4, "IPV6 Static"}, {5, "IPV6 DHCP"},
  };
  for (const std::uint16_t version :
       {std::uint16_t{438}, std::uint16_t{0x0254}, std::uint16_t{0x0200}, std::uint16_t{0xB501},
        std::uint16_t{0xFFFF}}) {
    SCOPED_TRACE("software version " + std::to_string(version));
    ExpectTable(
        "IP mode", [version](std::uint8_t m) { return IpModeName(m, version); }, named, "Unknown");
  }
}

// The map given to ExpectTable is empty, so even the codes 0 to 5 must give "Not reported": the
// version decides before the mode is looked at. 0x0102 is 258, but would pass as 513 if swapped.
TEST(IpModeName, NotReportedBelowVersionFourThirtyEight) {
  // 0x00FF and 0x01B5 would pass if the bytes were swapped (0xFF00, 0xB501).
  for (const std::uint16_t version : {std::uint16_t{0}, std::uint16_t{437}, std::uint16_t{0x01B5},
                                      std::uint16_t{0x00FF}, std::uint16_t{0x0102}}) {
    SCOPED_TRACE("software version " + std::to_string(version));
    ExpectTable(
        "IP mode", [version](std::uint8_t m) { return IpModeName(m, version); }, {},
        "Not reported");
  }
}

TEST(IpModeName, Examples) {
  struct Case {
    const char* name;
    std::uint8_t mode;
    std::uint16_t version;
    std::string expected;
  };
  // Code 9 at 600 passes the version limit and fails only on the mode, hence "Unknown". 0x01B5 and
  // 0x01B6 are 437 and 438, the two sides of the limit.
  const Case cases[] = {
      {"full DHCP at 438", 3, 438, "Full DHCP"}, {"full DHCP at 437", 3, 437, "Not reported"},
      {"code 9 at 600", 9, 600, "Unknown"},      {"DHCP at 0x01B5", 1, 0x01B5, "Not reported"},
      {"DHCP at 0x01B6", 1, 0x01B6, "DHCP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8(IpModeName(c.mode, c.version)), c.expected);
  }
}

TEST(SyncSourceName, Table) {
  // Code 4 has the same text as the fallback, so the result alone cannot tell it from an unknown
  // code.
  const Names named = {
      {0, "No External Sync"},
      {1, "NTP"},
      {2, "GPS"},
      {3, "Aspen"},
      {4, "Other"},
      {5, "DCF"},
      {6, "DCF"},
      {7, "MOBALine"},
  };
  ExpectTable("source", &SyncSourceName, named, "Other");
}

// Every code from 1 to 255 must give "Locked"; a comparison with 1 would fail from code 2 on.
TEST(LockedText, NonZeroIsLocked) { ExpectTable("locked", &LockedText, {{0, "No"}}, "Locked"); }

// The trailing spaces belong to the result: "DHCP" needs two of them to reach six characters, and
// trimming would break the comparison.
TEST(NtpAddressModeName, SixCharactersEach) {
  const Names named = {{0, "STATIC"}, {1, "DHCP  "}, {2, "MCAST "}};
  ExpectTable("address mode", &NtpAddressModeName, named, "UNDEF ");
}

TEST(EnabledText, NonZeroIsOnWithATrailingSpace) {
  ExpectTable("enabled", &EnabledText, {{0, "Off"}}, "On ");
}

TEST(LockStateName, Table) {
  // Code 5 is absent, so it must give "undef" although 4 and 6 beside it have names.
  const Names named = {
      {0, "init"}, {1, "request"}, {2, "good"}, {3, "unlocked"}, {4, "locked"}, {6, "error"},
  };
  ExpectTable("lock state", &LockStateName, named, "undef");
}

// ---------------------------------------------------------------------------
// Model labels.

TEST(ModelLabel, Table) {
  struct Case {
    std::uint32_t word;
    std::string expected;
  };
  // Bits 16-23 hold the class, and the low 16 bits matter only for class 2, where they must match
  // exactly: 0x00020408 is "Ethernet 2", but 0x00020409 falls back to the plain label. "Ethernet
  // 1" is the one label here without a trailing space.
  const Case cases[] = {
      {0x00010000, "Larch TimeZone Display "},
      {0x00010005, "Larch TimeZone Display "},
      {0x0001FFFF, "Larch TimeZone Display "},
      {0x00010400, "Larch TimeZone Display "},  // the class decides before the variant
      {0x00020000, "Alder Master Clock "},
      {0x00020200, "Birch Master Clock "},
      {0x00020400, "Cedar Master Clock Ethernet 1"},
      {0x00020408, "Cedar Master Clock Ethernet 2 "},
      {0x00020001, "Master Clock "},
      {0x00020201, "Master Clock "},
      {0x00020401, "Master Clock "},
      {0x00020409, "Master Clock "},
      {0x00028400, "Master Clock "},
      {0x0002FFFF, "Master Clock "},
      {0x00030000, "Hazel Dynamo Display "},
      {0x00030408, "Hazel Dynamo Display "},
      {0x00000000, "Juniper Digital Clock "},
      {0x00000408, "Juniper Digital Clock "},
      {0x00040000, "Juniper Digital Clock "},
      {0x00FF0200, "Juniper Digital Clock "},
      {0x00120400, "Juniper Digital Clock "},
      // Bits 24-31 take no part in the label.
      {0xFF020200, "Birch Master Clock "},
      {0x01010000, "Larch TimeZone Display "},
      {0x80030000, "Hazel Dynamo Display "},
      {0xFF000000, "Juniper Digital Clock "},
      {0x01000400, "Juniper Digital Clock "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(FormatDeviceType(c.word)));
    EXPECT_EQ(Utf8(ModelLabel(c.word)), c.expected);
  }
}

TEST(ModelLabel, EveryClassWithAnOrdinaryVariant) {
  for (std::uint32_t modelClass = 0; modelClass <= 255; ++modelClass) {
    SCOPED_TRACE("class " + std::to_string(modelClass));
    // Class 5 gives 0x00051234. The variant 0x1234 is none of those with a label of their own, so
    // class 2 must give the plain "Master Clock ".
    const std::uint32_t word = (modelClass << 16) | 0x1234;
    const std::string expected = modelClass == 1   ? "Larch TimeZone Display "
                                 : modelClass == 2 ? "Master Clock "
                                 : modelClass == 3 ? "Hazel Dynamo Display "
                                                   : "Juniper Digital Clock ";
    EXPECT_EQ(Utf8(ModelLabel(word)), expected);
  }
}

}  // namespace
}  // namespace tesk
