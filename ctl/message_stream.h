// SPDX-License-Identifier: MIT

// Standard error as teskctl's messages reach it. A message may quote what a
// unit sent (a host name among the candidates of a selector, a legend in a
// difference); whichever part of teskctl wrote it, a control character in
// it reaches the terminal escaped, as Printable() shows it, while the line
// ends the message itself writes stay line ends.
#pragma once

#include <ostream>
#include <streambuf>

namespace tesk::ctl {

class EscapingBuffer : public std::streambuf {
 public:
  explicit EscapingBuffer(std::ostream& to) : m_to(to) {}
  ~EscapingBuffer() override;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  void Put(const char* text, std::size_t size);
  std::ostream& m_to;
  bool m_lead = false;  // a C2 byte held back: it may begin a C1 control
};

// An ostream over EscapingBuffer.
class MessageStream : public std::ostream {
 public:
  explicit MessageStream(std::ostream& to) : std::ostream(nullptr), m_buffer(to) {
    rdbuf(&m_buffer);
  }

 private:
  EscapingBuffer m_buffer;
};

}  // namespace tesk::ctl
