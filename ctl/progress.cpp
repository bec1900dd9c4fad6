// SPDX-License-Identifier: MIT

#include "ctl/progress.h"

#include <atomic>

#include "ctl/terminal.h"

namespace tesk::ctl {
namespace {

std::atomic<bool> g_silenced{false};

}  // namespace

void Progress::Silence() { g_silenced = true; }

Progress Progress::On(std::FILE* stream) {
  return Progress(!g_silenced && IsTerminal(stream), stream);
}

void Progress::Show(const std::string& text) {
  if (!m_enabled) return;
  // Carriage return, the text, and an erase to the end of the line.
  std::fprintf(m_stream, "\r%s\033[K", text.c_str());
  std::fflush(m_stream);
  m_shown = true;
}

void Progress::Done() {
  if (!m_shown) return;
  std::fputs("\r\033[K", m_stream);
  std::fflush(m_stream);
  m_shown = false;
}

}  // namespace tesk::ctl
