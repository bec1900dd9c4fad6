// SPDX-License-Identifier: MIT

// The start-up step that takes the operator's character set from the
// environment: LC_CTYPE follows LC_ALL, LC_CTYPE and LANG as the C library
// ranks them, and no other category moves.
#include "protocol/character_type.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <string>

#include "tests/support/test_locale.h"

namespace tesk {
namespace {

using test::ScopedCharacterType;
using test::ScopedEnvironment;

std::string Category(int category) {
  const char* name = std::setlocale(category, nullptr);
  return name ? name : "";
}

// The character the C library reads from one byte; 0 when it cannot.
wchar_t ReadByte(unsigned char byte) {
  const char narrow[2] = {static_cast<char>(byte), 0};
  wchar_t wide[2] = {0, 0};
  return std::mbstowcs(wide, narrow, 2) == 1 ? wide[0] : 0;
}

TEST(CharacterType, TakenFromTheEnvironmentAndNothingElse) {
  std::string skipped;
  const std::string latin1 = test::Latin1Locale(&skipped);
  struct Case {
    const char* name;
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool taken;
    std::string expected;  // LC_CTYPE afterwards
  };
  std::vector<Case> cases = {
      {"LANG", nullptr, nullptr, "C.UTF-8", true, "C.UTF-8"},
      {"LC_CTYPE over LANG", nullptr, "C.UTF-8", "C", true, "C.UTF-8"},
      {"LC_ALL over both", "C", "C.UTF-8", "C.UTF-8", true, "C"},
      {"nothing set", nullptr, nullptr, nullptr, true, "C"},
      {"a locale that is not installed", nullptr, nullptr, "xx_YY.NOT-A-CHARSET", false, "C"},
  };
  if (!latin1.empty()) cases.push_back({"Latin-1", nullptr, nullptr, latin1.c_str(), true, latin1});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedCharacterType restore("C");
    ScopedEnvironment all("LC_ALL", c.lcAll);
    ScopedEnvironment ctype("LC_CTYPE", c.lcCtype);
    ScopedEnvironment lang("LANG", c.lang);
    EXPECT_EQ(TakeCharacterTypeFromEnvironment(), c.taken);
    EXPECT_EQ(Category(LC_CTYPE), c.expected);
    // Numbers and every other text stay as the C locale writes them, even
    // where the environment's locale has a decimal comma.
    EXPECT_EQ(Category(LC_NUMERIC), "C");
    EXPECT_EQ(Category(LC_MESSAGES), "C");
    EXPECT_EQ(Category(LC_COLLATE), "C");
    char number[16];
    std::snprintf(number, sizeof number, "%.1f", 1.5);
    EXPECT_STREQ(number, "1.5");
  }

  if (!latin1.empty()) {
    // The conversion itself follows: the u umlaut's byte reads as U+00FC.
    ScopedCharacterType restore("C");
    ScopedEnvironment all("LC_ALL", nullptr);
    ScopedEnvironment ctype("LC_CTYPE", nullptr);
    ScopedEnvironment lang("LANG", latin1.c_str());
    EXPECT_EQ(ReadByte(0xFC), 0);  // not yet: still the C locale
    ASSERT_TRUE(TakeCharacterTypeFromEnvironment());
    EXPECT_EQ(ReadByte(0xFC), L'\u00FC');
  }
  if (!skipped.empty()) GTEST_SKIP() << "checked without a Latin-1 locale: " << skipped;
}

}  // namespace
}  // namespace tesk
