// Progress on long work, on standard error and only when that is a
// terminal, so that pipes and logs receive the results alone.
#pragma once

#include <string>

namespace tesk::ctl {

class Progress {
 public:
  // Shows nothing unless `enabled`; StandardError() decides it for stderr.
  explicit Progress(bool enabled) : enabled_(enabled) {}
  static Progress StandardError();
  ~Progress() { Done(); }

  // Replaces the progress line.
  void Show(const std::string& text);
  // Clears it again.
  void Done();

 private:
  bool enabled_;
  bool shown_ = false;
};

}  // namespace tesk::ctl
