// SPDX-License-Identifier: MIT

// Host-name patterns: the matcher written out for Windows answers every
// case as the C library's does on Linux, which is what the operator's
// shell patterns mean.
#include "ctl/name_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace tesk::ctl {
namespace {

TEST(NamePattern, WrittenOutRulesAnswerAsTheSystemsMatcher) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"*", "", true},
      {"*", "lobby", true},
      {"lobby", "LOBBY", true},
      {"Lobby-*", "lobby-zones", true},
      {"lobby-?ones", "lobby-zones", true},
      {"lobby-?", "lobby-", false},
      {"*-wall", "world-wall", true},
      {"*-wall", "world-wall-2", false},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"**x", "x", true},
      {"[ab]x", "bx", true},
      {"[ab]x", "cx", false},
      {"[a-c]x", "Bx", true},
      {"[!a-c]x", "dx", true},
      {"[!a-c]x", "ax", false},
      {"[^a]x", "ax", false},
      {"[]]x", "]x", true},
      {"[a-]x", "-x", true},
      {"[", "[", true},
      {"[ab", "[ab", true},
      {"a\\*", "a*", true},
      {"a\\*", "ab", false},
      {"\\?", "?", true},
      {"[\\]]", "]", true},
      {"z\xFCrich-*", "Z\xFCrich-Uhr", true},
      {"?", "\xFC", true},
      {"", "", true},
      {"", "a", false},
      {"a", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on " + c.text);
    EXPECT_EQ(MatchesNamePattern(c.pattern, c.text), c.matches);
    EXPECT_EQ(MatchesWildcard(c.pattern, c.text), c.matches);
  }
}

}  // namespace
}  // namespace tesk::ctl
