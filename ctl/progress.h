// SPDX-License-Identifier: MIT

// Progress on long work, on standard error and only when that is a
// terminal and the run is not --quiet, so that pipes and logs receive the
// results alone.
#pragma once

#include <cstdio>
#include <string>

namespace tesk::ctl {

class Progress {
 public:
  // Shows nothing unless `enabled`; On() decides it for a stream.
  explicit Progress(bool enabled, std::FILE* stream = stderr)
      : m_enabled(enabled), m_stream(stream) {}
  // Progress on `stream` if it is a terminal and Silence() was not called.
  static Progress On(std::FILE* stream);
  static Progress StandardError() { return On(stderr); }
  // From now on On() shows nothing: --quiet holds for the whole process,
  // whichever part of it reports progress.
  static void Silence();
  ~Progress() { Done(); }

  // Replaces the progress line.
  void Show(const std::string& text);
  // Clears it again.
  void Done();

 private:
  bool m_enabled;
  std::FILE* m_stream;
  bool m_shown = false;
};

}  // namespace tesk::ctl
