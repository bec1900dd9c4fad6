// SPDX-License-Identifier: MIT

#include "ctl/message_stream.h"

#include <cstdio>

namespace tesk::ctl {
namespace {

constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kC1Lead = 0xC2;  // U+0080-U+00BF in UTF-8: C2 80 to C2 BF
constexpr unsigned char kC1Last = 0x9F;  // the second byte of U+009F

}  // namespace

EscapingBuffer::~EscapingBuffer() {
  if (m_lead) Put("\xC2", 1);
}

void EscapingBuffer::Put(const char* text, std::size_t size) {
  m_to.rdbuf()->sputn(text, static_cast<std::streamsize>(size));
}

// The same escapes as Printable(), but a backslash stays one: the text
// may already have passed through Printable(), and must not read doubled.
EscapingBuffer::int_type EscapingBuffer::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const auto c = static_cast<unsigned char>(traits_type::to_char_type(ch));
  char text[8];
  if (m_lead) {
    m_lead = false;
    if (c >= 0x80 && c <= kC1Last) {
      std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(c));
      Put(text, 6);
      return ch;
    }
    Put("\xC2", 1);
  }
  if (c == kC1Lead) {
    m_lead = true;
  } else if ((c < 0x20 && c != '\n') || c == kDelete) {
    std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(c));
    Put(text, 4);
  } else {
    const char plain = static_cast<char>(c);
    Put(&plain, 1);
  }
  return ch;
}

int EscapingBuffer::sync() {
  m_to.flush();
  return m_to ? 0 : -1;
}

}  // namespace tesk::ctl
