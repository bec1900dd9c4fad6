// SPDX-License-Identifier: MIT

#include "units/address.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/unitwire/unit_blocks.h"

namespace tesk {
namespace {

using unitwire::Ip;

TEST(ParseAddress, FirstNumberGoesToTheLowestByte) {
  const std::uint32_t value = ParseAddress("10.1.0.100");
  std::uint8_t bytes[4];
  std::memcpy(bytes, &value, sizeof bytes);
  EXPECT_EQ(bytes[0], 10);   // lowest address: A
  EXPECT_EQ(bytes[1], 1);    // B
  EXPECT_EQ(bytes[2], 0);    // C
  EXPECT_EQ(bytes[3], 100);  // D
}

// Zero is the result both for refused text and for an address of all zeros, so a row expecting 0
// can't tell the two apart; IsWellFormedAddress does that.
TEST(ParseAddress, Table) {
  struct Case {
    const char* name;
    const char* text;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"plain", "10.1.0.100", Ip(10, 1, 0, 100)},
      {"all ones", "255.255.255.255", Ip(255, 255, 255, 255)},
      {"leading zeros", "01.002.3.4", Ip(1, 2, 3, 4)},
      {"zeros as the field shows them", "000.000.000.000", 0},
      {"no range check: 300 keeps its low byte", "300.1.2.3", Ip(44, 1, 2, 3)},
      {"no range check: 256 is 0", "256.256.256.256", 0},
      {"no range check in the last part", "1.2.3.260", Ip(1, 2, 3, 4)},
      {"largest 32-bit value", "4294967295.1.1.1", Ip(255, 1, 1, 1)},
      {"above 32 bits", "4294967296.1.1.1", 0},
      {"64-bit maximum", "18446744073709551615.1.1.1", 0},
      {"beyond 64 bits", "18446744073709551616.1.1.1", 0},
      {"fifth part ignored", "1.2.3.4.5", Ip(1, 2, 3, 4)},
      {"anything after the fourth dot ignored", "1.2.3.4.x", Ip(1, 2, 3, 4)},
      {"trailing dot", "1.2.3.4.", Ip(1, 2, 3, 4)},
      {"three parts", "1.2.3", 0},
      {"empty fourth part", "1.2.3.", 0},
      {"empty middle part", "1..2.3", 0},
      {"empty first part", ".1.2.3", 0},
      {"empty text", "", 0},
      {"letters", "a.b.c.d", 0},
      {"letter after the last number", "1.2.3.4x", 0},
      {"space after the last number", "1.2.3.4 ", 0},
      {"space after a number", "1 .2.3.4", 0},
      {"hex prefix is not decimal", "0x10.1.1.1", 0},
      {"comma", "1,2,3,4", 0},
      {"leading space, as wcstoul skips it", " 1.2.3.4", Ip(1, 2, 3, 4)},
      {"spaces before every part", " 1. 2. 3. 4", Ip(1, 2, 3, 4)},
      {"tab before a part", "1.\t2.3.4", Ip(1, 2, 3, 4)},
      {"plus sign", "+1.2.3.4", Ip(1, 2, 3, 4)},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the loop go on after a failure, so the trace is what tells which row failed.
    SCOPED_TRACE(std::string(c.name) + ": \"" + c.text + "\"");
    EXPECT_EQ(ParseAddress(c.text), c.expected);
  }
}

// This check is stricter than the parser: signs, white space, a fifth part and numbers above 255,
// which ParseAddress lets through in some rows above, are all refused here.
TEST(IsWellFormedAddress, Table) {
  struct Case {
    const char* name;
    const char* text;
    bool expected;
  };
  // The range applies to the number's value, not to its digit count, so "0255" passes. The two
  // wrapping rows are 2^32 + 1 and 2^64 + 1: a check that let the number overflow first would see
  // 1 and accept them.
  const Case cases[] = {
      {"plain", "10.1.0.100", true},
      {"no address", "0.0.0.0", true},
      {"all ones", "255.255.255.255", true},
      {"zeros as the field shows them", "000.000.000.000", true},
      {"leading zeros", "01.002.3.4", true},
      {"padded", "192.168.001.020", true},
      {"leading zeros before 255", "0255.1.1.1", true},
      {"first part above 255", "300.1.2.3", false},
      {"256", "256.0.0.0", false},
      {"last part above 255", "1.2.3.256", false},
      {"above 32 bits", "4294967296.1.1.1", false},
      {"wraps to 1 in 32 bits", "4294967297.0.0.0", false},
      {"wraps to 1 in 64 bits", "18446744073709551617.0.0.0", false},
      {"three parts", "10.0.0", false},
      {"empty middle part", "1..2.3", false},
      {"empty text", "", false},
      {"five parts", "1.2.3.4.5", false},
      {"trailing dot", "1.2.3.4.", false},
      {"empty last part", "1.2.3.", false},
      {"leading dot", ".1.2.3", false},
      {"dots only", "...", false},
      {"leading space", " 1.2.3.4", false},
      {"trailing space", "1.2.3.4 ", false},
      {"space inside", "1.2. 3.4", false},
      {"plus sign", "+1.2.3.4", false},
      {"minus sign", "-1.2.3.4", false},
      {"minus sign in the last part", "1.2.3.-4", false},
      {"hex", "0x1.2.3.4", false},
      {"letters", "a.b.c.d", false},
      {"letter at the end", "1.2.3.4x", false},
      {"commas", "1,2,3,4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": \"" + c.text + "\"");
    EXPECT_EQ(IsWellFormedAddress(c.text), c.expected);
  }
}

// A digit test that goes by Unicode class would take these characters for a 1; only the ASCII
// digits may count.
TEST(IsWellFormedAddress, RefusesDigitsOfOtherScripts) {
  // U+0661 ARABIC-INDIC DIGIT ONE and U+FF11 FULLWIDTH DIGIT ONE.
  EXPECT_FALSE(IsWellFormedAddress(wxString::FromUTF8("\xD9\xA1.2.3.4")));
  // The dot also ends the hex escape before it, which would otherwise take in a digit that
  // followed directly.
  EXPECT_FALSE(IsWellFormedAddress(wxString::FromUTF8("\xEF\xBC\x91.2.3.4")));
}

TEST(AddressCharacters, TheTenDigitsAndTheDot) {
  // Held by reference, so that the last check can compare the address of the list itself with that
  // of a second call.
  const wxArrayString& list = AddressCharacters();
  const char* const expected[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "."};
  // An assertion rather than an expectation, because the loop below indexes 11 entries and must
  // not run on a shorter list.
  ASSERT_EQ(list.size(), 11u);
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(list[i], expected[i]) << "entry " << i;
  EXPECT_EQ(&AddressCharacters(), &list);  // built once, shared by every field
}

}  // namespace
}  // namespace tesk
