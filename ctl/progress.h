// SPDX-License-Identifier: MIT

// Progress on long work, on standard error and only when that is a
// terminal, so that pipes and logs receive the results alone.
#pragma once

#include <string>

namespace tesk::ctl {

class Progress {
 public:
  // Shows nothing unless `enabled`; StandardError() decides it for stderr.
  explicit Progress(bool enabled) : m_enabled(enabled) {}
  static Progress StandardError();
  ~Progress() { Done(); }

  // Replaces the progress line.
  void Show(const std::string& text);
  // Clears it again.
  void Done();

 private:
  bool m_enabled;
  bool m_shown = false;
};

}  // namespace tesk::ctl
