// SPDX-License-Identifier: MIT

#include "ctl/progress.h"

#include <unistd.h>

#include <cstdio>

namespace tesk::ctl {

Progress Progress::StandardError() { return Progress(::isatty(STDERR_FILENO) == 1); }

void Progress::Show(const std::string& text) {
  if (!m_enabled) return;
  // Carriage return, the text, and an erase to the end of the line.
  std::fprintf(stderr, "\r%s\033[K", text.c_str());
  std::fflush(stderr);
  m_shown = true;
}

void Progress::Done() {
  if (!m_shown) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  m_shown = false;
}

}  // namespace tesk::ctl
