#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dialogs/address.h"
#include "tests/support/unit_blocks.h"

namespace tesk {
namespace {

using test::Ip;

struct ParseCase {
  const char* text;
  std::uint32_t expected;
};

// What the parser makes of what an operator may type, slips included: the
// results are the ones units' tools have always produced, so they stay.
TEST(ParseAddress, TextToAddress) {
  const ParseCase cases[] = {
      {"10.1.0.100", Ip(10, 1, 0, 100)},
      {"192.168.1.30", Ip(192, 168, 1, 30)},
      {"255.255.255.255", Ip(255, 255, 255, 255)},
      {"300.1.2.3", Ip(44, 1, 2, 3)},  // low 8 bits, no range check
      {"256.0.0.1", Ip(0, 0, 0, 1)},
      {"01.002.3.4", Ip(1, 2, 3, 4)},
      {"1.2.3.4.5", Ip(1, 2, 3, 4)},  // the rest after the fourth part is ignored
      {"1.2.3.4.x", Ip(1, 2, 3, 4)},
      {"1.2.3", 0},
      {"1..2.3", 0},
      {"", 0},
      {"4294967296.1.1.1", 0},
      {"4294967295.1.1.1", Ip(255, 1, 1, 1)},
      {"000.000.000.000", 0},
      {"1.2.3.4a", 0},               // characters left over in a part
      {" 1.2.3.4", Ip(1, 2, 3, 4)},  // leading white space, as wcstoul takes it
      {"+1.2.3.4", Ip(1, 2, 3, 4)},
      {"1.2.3.", 0},
      {".1.2.3", 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(ParseAddress(c.text), c.expected);
  }
}

// The bytes land in memory order, first octet first, as the wire wants them.
TEST(ParseAddress, FirstOctetInLowestByte) {
  const std::uint32_t a = ParseAddress("10.1.0.100");
  std::uint8_t bytes[4];
  WriteAddress(bytes, a);
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 100);
}

struct FormCase {
  const char* text;
  bool wellFormed;
};

TEST(IsWellFormedAddress, FourNumbersFrom0To255) {
  const FormCase cases[] = {
      {"10.1.0.100", true},       {"0.0.0.0", true},
      {"000.000.000.000", true},  // leading zeros allowed
      {"255.255.255.255", true},  {"01.002.3.4", true},
      {"300.1.2.3", false},       {"1.2.3.256", false},
      {"10.0.0", false},          {"1.2.3.4.5", false},
      {"1..2.3", false},          {".1.2.3", false},
      {"1.2.3.", false},          {"", false},
      {"1.2.3.4a", false},        {" 1.2.3.4", false},
      {"+1.2.3.4", false},        {"4294967296.1.1.1", false},
      {"0000000001.1.1.1", true},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(IsWellFormedAddress(c.text), c.wellFormed);
  }
}

// Every well-formed text parses to exactly the numbers typed.
TEST(IsWellFormedAddress, WellFormedTextParsesToWhatWasTyped) {
  for (int a : {0, 1, 9, 10, 99, 100, 199, 200, 249, 250, 255}) {
    const wxString text = wxString::Format("%d.%d.%d.%d", a, 255 - a, a / 2, 7);
    SCOPED_TRACE(text.utf8_string());
    ASSERT_TRUE(IsWellFormedAddress(text));
    EXPECT_EQ(ParseAddress(text), Ip(a, 255 - a, a / 2, 7));
  }
}

TEST(AddressCharacters, DigitsAndDotOnly) {
  const wxArrayString& list = AddressCharacters();
  ASSERT_EQ(list.size(), 11u);
  const char* expected[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "."};
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i], wxString(expected[i])) << "entry " << i;
  }
}

}  // namespace
}  // namespace tesk
