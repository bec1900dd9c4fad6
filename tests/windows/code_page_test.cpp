// SPDX-License-Identifier: MIT

// 8-bit host names and legends on Windows: read in the system's code page,
// whatever the environment names, as every Windows program reads them. The
// Linux suites take the character set from the environment instead
// (character_type_test, narrow_text_test); here the code page is Windows's
// own for a western desktop (1252, Wine's too).
#include <gtest/gtest.h>
#include <windows.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/character_type.h"
#include "protocol/narrow_text.h"
#include "tests/core/wx_text.h"

namespace tesk {
namespace {

using test::Utf8;

// Puts LC_CTYPE back as it was when the scope ends.
class KeptCharacterType {
 public:
  KeptCharacterType() : m_saved(std::setlocale(LC_CTYPE, nullptr)) {}
  ~KeptCharacterType() { std::setlocale(LC_CTYPE, m_saved.c_str()); }
  KeptCharacterType(const KeptCharacterType&) = delete;
  KeptCharacterType& operator=(const KeptCharacterType&) = delete;

 private:
  std::string m_saved;
};

std::string Category(int category) {
  const char* name = std::setlocale(category, nullptr);
  return name ? name : "";
}

// The C runtime names a code page's locale LANGUAGE_COUNTRY.CODEPAGE.
std::string CodePageOf(const std::string& locale) {
  const std::size_t dot = locale.rfind('.');
  return dot == std::string::npos ? "" : locale.substr(dot + 1);
}

TEST(CodePage, TakenFromTheSystemWhateverTheEnvironmentSays) {
  const std::string systems = std::to_string(::GetACP());
  struct Case {
    const char* name;
    const char* lang;  // LANG, "" for none
  };
  const Case cases[] = {
      {"nothing set", ""},
      {"a UTF-8 locale named", "C.UTF-8"},
      {"a Latin-1 locale named", "de_DE.ISO-8859-1"},
      {"a locale no system has", "xx_YY.NOT-A-CHARSET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeptCharacterType restore;
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    ASSERT_EQ(::_putenv_s("LANG", c.lang), 0);
    EXPECT_TRUE(TakeCharacterTypeFromEnvironment());
    EXPECT_EQ(CodePageOf(Category(LC_CTYPE)), systems) << Category(LC_CTYPE);
    // Numbers and every other text stay as the C locale writes them.
    EXPECT_EQ(Category(LC_NUMERIC), "C");
    EXPECT_EQ(Category(LC_COLLATE), "C");
    char number[16];
    std::snprintf(number, sizeof number, "%.1f", 1.5);
    EXPECT_STREQ(number, "1.5");
  }
  ASSERT_EQ(::_putenv_s("LANG", ""), 0);
}

class WesternCodePage : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TakeCharacterTypeFromEnvironment());
    if (::GetACP() != 1252)
      GTEST_SKIP() << "the system's code page is " << ::GetACP() << ", not 1252";
  }

 private:
  KeptCharacterType m_restore;
};

// A 32-byte host name field from raw bytes, NUL-padded.
std::vector<std::uint8_t> Field(const std::string& raw) {
  std::vector<std::uint8_t> field(32, 0x00);
  for (std::size_t i = 0; i < raw.size() && i < field.size(); ++i) {
    field[i] = static_cast<std::uint8_t>(raw[i]);
  }
  return field;
}

TEST_F(WesternCodePage, HostNamesReadAsTheCodePageHasThem) {
  struct Case {
    const char* name;
    std::string raw;
    const char* shown;  // as UTF-8
  };
  const Case cases[] = {
      {"ASCII", "clock-1", "clock-1"},
      {"u umlaut", "Z\xFCrich", "Z\xC3\xBCrich"},
      {"the euro sign, 0x80 in 1252", "Kasse-\x80", "Kasse-\xE2\x82\xAC"},
      {"the single right quote 0x9B, printable here",
       "a\x9B"
       "b",
       "a\xE2\x80\xBA"
       "b"},
      // UTF-8 bytes are two characters each in the code page.
      {"a UTF-8 name", "Caf\xC3\xA9", "Caf\xC3\x83\xC2\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> field = Field(c.raw);
    EXPECT_EQ(Utf8(DecodeHostName(field.data(), field.size())), c.shown);
  }
}

// Every byte a legend can hold shows as a character (not "?") and goes back
// as itself, the five bytes 1252 leaves unnamed too; a character typed goes
// as the code page's byte for it, as the system's nearest byte where it has
// a best fit for it (Windows's own mapping, which Linux's character sets do
// not have: there A macron goes as "?"), and as "?" where it has neither.
TEST_F(WesternCodePage, EveryLegendByteShowsAndGoesBackAsItself) {
  for (int b = 1; b < 256; ++b) {
    const std::uint8_t byte = static_cast<std::uint8_t>(b);
    const wxString text = DecodeLegend(&byte, 1);
    ASSERT_EQ(text.length(), 1u) << "byte " << b;
    if (byte != '?') {
      EXPECT_NE(text[0], wxUniChar('?')) << "byte " << b;
    }
    EXPECT_EQ(EncodeLegendChar(text[0]), byte) << "byte " << b;
  }
  struct Typed {
    wchar_t c;
    std::uint8_t byte;
  };
  const Typed typed[] = {
      {L'A', 'A'},       {L'\u00FC', 0xFC},  // u umlaut
      {L'\u20AC', 0x80},                     // the euro sign
      {L'\u0152', 0x8C},                     // the OE ligature
      {L'\u0100', 'A'},                      // A macron: its best fit
      {L'\u4E2D', '?'},                      // a CJK ideograph: nothing near it
  };
  for (const Typed& t : typed) {
    EXPECT_EQ(EncodeLegendChar(t.c), t.byte) << "U+" << std::hex << static_cast<int>(t.c);
  }
}

}  // namespace
}  // namespace tesk
