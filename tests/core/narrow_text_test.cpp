// SPDX-License-Identifier: MIT

#include "protocol/narrow_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/wx_text.h"
#include "tests/support/test_locale.h"

namespace tesk {
namespace {

using test::Utf8;
using Bytes = std::vector<std::uint8_t>;

using ScopedLocale = test::ScopedCharacterType;

// A 32-byte host name field from raw bytes, NUL-padded.
Bytes Field(const std::string& raw) {
  Bytes field(32, 0x00);
  for (std::size_t i = 0; i < raw.size() && i < field.size(); ++i) {
    field[i] = static_cast<std::uint8_t>(raw[i]);
  }
  return field;
}

wxString Decode(const Bytes& field) { return DecodeHostName(field.data(), field.size()); }

TEST(DecodeHostName, AsciiNamesUnderTheCLocale) {
  ScopedLocale locale("C");
  ASSERT_TRUE(locale.Active());
  struct Case {
    const char* name;
    Bytes field;
    std::string expected;
  };
  const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";  // 32 characters
  const Case cases[] = {
      {"ended by NUL", Field("clock-1"), "clock-1"},
      {"empty", Field(""), ""},
      {"bytes after the NUL ignored", Field(std::string("ab\0cd-and-more", 14)), "ab"},
      {"spaces and punctuation kept", Field(" Hall 3 / east. "), " Hall 3 / east. "},
      {"fills the field without NUL", Field(full), full},
      {"31 characters then NUL", Field(full.substr(0, 31)), full.substr(0, 31)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8(Decode(c.field)), c.expected);
  }
}

TEST(DecodeHostName, StopsAtTheEndOfAFullField) {
  ScopedLocale locale("C");
  // The field sits in an announce, followed by the address bytes; an exactly
  // sized heap copy also lets the sanitizer see a read past the field.
  const std::string full = "abcdefghijklmnopqrstuvwxyz-12345";
  Bytes announce(Field(full));
  announce.insert(announce.end(), {
                                      'W', 'X', 'Y',  // address 87.88.89.0: text-like bytes
                                      0x00,           // and a NUL a reader must not look for
                                  });
  EXPECT_EQ(Utf8(DecodeHostName(announce.data(), 32)), full);

  const Bytes exact = Field(full);
  EXPECT_EQ(Utf8(DecodeHostName(exact.data(), exact.size())), full);
}

// Under the C locale the narrow conversion refuses every byte above 0x7F.
TEST(DecodeHostName, EightBitNamesAreNeverLostUnderTheCLocale) {
  ScopedLocale locale("C");
  ASSERT_TRUE(locale.Active());
  struct Case {
    const char* name;
    std::string raw;
  };
  const Case cases[] = {
      {"Latin-1 u umlaut", "Uhr-Z\xFCrich"},
      {"leading high byte", "\xC4rzte-1"},
      {"trailing high byte", "clock\xFF"},
      {"UTF-8 sequence", "Z\xC3\xBCrich"},
      {"only high bytes", "\x80\x81\x82\xFE"},
      {"full field of high bytes",
       "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"
       "\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString text = Decode(Field(c.raw));
    ASSERT_EQ(text.length(), c.raw.size()) << "one character per byte";
    for (std::size_t i = 0; i < c.raw.size(); ++i) {
      const unsigned char byte = static_cast<unsigned char>(c.raw[i]);
      if (byte < 0x80) {
        EXPECT_EQ(text[i], wxUniChar(byte)) << "character " << i;
      } else {
        EXPECT_NE(text[i], wxUniChar(0)) << "character " << i;
      }
    }
  }
}

TEST(DecodeHostName, EightBitNamesStayDistinct) {
  ScopedLocale locale("C");
  // Two units whose names differ only in one high byte must not look alike.
  const wxString a = Decode(Field("Uhr-Z\xFCrich"));
  const wxString b = Decode(Field("Uhr-Z\xFDrich"));
  const wxString c = Decode(Field("Uhr-Z?rich"));
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(b, c);
}

TEST(DecodeHostName, UsesTheLocaleWhereItCan) {
  ScopedLocale locale("C.UTF-8");
  if (!locale.Active()) GTEST_SKIP() << "no C.UTF-8 locale on this system";
  EXPECT_EQ(Utf8(Decode(Field("Z\xC3\xBCrich"))), "Z\xC3\xBCrich");  // Zürich

  // Bytes that are not UTF-8 fall back to one character per byte.
  const wxString latin = Decode(Field("Uhr-Z\xFCrich"));
  ASSERT_EQ(latin.length(), 10u);
  EXPECT_EQ(Utf8(latin.Left(5)), "Uhr-Z");
  EXPECT_EQ(Utf8(latin.Mid(6)), "rich");
}

// Each name is shown as the locale reads it, and a byte the locale cannot
// read as the character of its own number: never lost, never "?".
TEST(DecodeHostName, ReadsNamesInTheOperatorsLocaleWithoutLoss) {
  struct Case {
    const char* name;
    std::string raw;
    const char* utf8Locale;    // shown under C.UTF-8, as UTF-8
    const char* latin1Locale;  // shown under Latin-1, as UTF-8
  };
  const Case cases[] = {
      {"UTF-8 name", "Caf\xC3\xA9", "Caf\xC3\xA9", "Caf\xC3\x83\xC2\xA9"},  // Cafe, CafA~(c)
      {"Latin-1 name", "Z\xFCrich", "Z\xC3\xBCrich", "Z\xC3\xBCrich"},      // Zurich with u umlaut
      {"bytes no UTF-8 reader accepts", "clock-\xFF\xFE\xC0\x80",
       "clock-\xC3\xBF\xC3\xBE\xC3\x80\xC2\x80", "clock-\xC3\xBF\xC3\xBE\xC3\x80\xC2\x80"},
  };
  std::string skipped;
  for (const std::string& name : test::OperatorLocales(&skipped)) {
    SCOPED_TRACE(name);
    ScopedLocale locale(name.c_str());
    ASSERT_TRUE(locale.Active());
    const bool utf8 = name == "C.UTF-8";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(Utf8(Decode(Field(c.raw))), utf8 ? c.utf8Locale : c.latin1Locale);
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << "only C.UTF-8 was checked: " << skipped;
}

// Every byte a legend can hold shows as a character (not "?") and goes back
// as itself, in every locale; a character typed goes as the locale's byte
// for it where there is one, as the byte of its number up to U+00FF, and
// as "?" beyond.
TEST(LegendText, EveryByteShowsAndGoesBackAsItselfInEveryLocale) {
  struct Typed {
    wchar_t c;
    std::uint8_t utf8Locale;
    std::uint8_t latin1Locale;
  };
  const Typed typed[] = {
      {L'A', 'A', 'A'},        {L'\u00FC', 0xFC, 0xFC},  // u umlaut
      {L'\u00C1', 0xC1, 0xC1},                           // A acute
      {L'\u0100', '?', '?'},                             // A macron: no Latin-1 byte
      {L'\u20AC', '?', '?'},                             // the euro sign
  };
  std::string skipped;
  std::vector<std::string> locales = test::OperatorLocales(&skipped);
  locales.insert(locales.begin(), "C");
  for (const std::string& name : locales) {
    SCOPED_TRACE(name);
    ScopedLocale locale(name.c_str());
    ASSERT_TRUE(locale.Active());
    for (int b = 1; b < 256; ++b) {
      const std::uint8_t byte = static_cast<std::uint8_t>(b);
      const wxString text = DecodeLegend(&byte, 1);
      ASSERT_EQ(text.length(), 1u) << "byte " << b;
      if (byte != '?') {
        EXPECT_NE(text[0], wxUniChar('?')) << "byte " << b;
      }
      EXPECT_EQ(EncodeLegendChar(text[0]), byte) << "byte " << b;
    }
    // Both 8-bit sets read the u umlaut's byte as that character.
    const std::uint8_t umlaut = 0xFC;
    EXPECT_EQ(DecodeLegend(&umlaut, 1), wxString(L"\u00FC"));

    const bool latin1 = name != "C" && name != "C.UTF-8";
    for (const Typed& t : typed) {
      EXPECT_EQ(EncodeLegendChar(t.c), latin1 ? t.latin1Locale : t.utf8Locale)
          << "U+" << std::hex << static_cast<int>(t.c);
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << "C and C.UTF-8 were checked, not Latin-1: " << skipped;
}

}  // namespace
}  // namespace tesk
