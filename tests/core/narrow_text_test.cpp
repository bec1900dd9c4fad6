#include "protocol/narrow_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "tests/core/wx_text.h"

namespace tesk {
namespace {

using test::Utf8;
using Bytes = std::vector<std::uint8_t>;

// Sets the C library's character locale for as long as it lives.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    saved_ = current ? current : "C";
    active_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  bool Active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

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

}  // namespace
}  // namespace tesk
