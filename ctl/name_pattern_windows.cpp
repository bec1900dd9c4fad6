// SPDX-License-Identifier: MIT

#include "ctl/name_pattern.h"

namespace tesk::ctl {

// Windows's own matcher (PathMatchSpec) knows no sets and splits at ';'.
bool MatchesNamePattern(const std::string& pattern, const std::string& text) {
  return MatchesWildcard(pattern, text);
}

}  // namespace tesk::ctl
