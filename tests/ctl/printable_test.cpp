// SPDX-License-Identifier: MIT

// A unit's text never reaches the terminal as a control sequence.
#include "ctl/printable.h"

#include <gtest/gtest.h>

namespace tesk::ctl {
namespace {

struct Case {
  const char* name;
  // A std::string and not a C string, since the NUL row needs all three characters of "a\0b".
  std::string text;
  std::string shown;
};

TEST(Printable, EscapesEveryControlCharacterAndNothingElse) {
  const Case cases[] = {
      {"plain ASCII", "CLOCK-01", "CLOCK-01"},
      {"clear screen", "a\x1b[2Jb", "a\\x1b[2Jb"},
      {"window title", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"newline and tab", "a\nb\tc", "a\\x0ab\\x09c"},
      {"carriage return", "ok\rBAD", "ok\\x0dBAD"},
      {"NUL", std::string("a\0b", 3), "a\\x00b"},
      {"DEL", "a\x7f", "a\\x7f"},
      {"C1 CSI, U+009B",
       "a\xc2\x9b"
       "2J",
       "a\\u009b2J"},
      {"C1 first, U+0080", "\xc2\x80", "\\u0080"},
      {"no-break space, U+00A0, is text", "a\xc2\xa0z", "a\xc2\xa0z"},
      {"umlaut is text", "M\xc3\xbcnchen", "M\xc3\xbcnchen"},
      {"backslash is doubled, so an escape cannot be faked", "a\\x1b", "a\\\\x1b"},
      {"lone C2 at the end", "a\xc2", "a\xc2"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Printable(c.text), c.shown);
  }
}

}  // namespace
}  // namespace tesk::ctl
