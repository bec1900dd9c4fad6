// SPDX-License-Identifier: MIT

#include <fnmatch.h>

#include "ctl/name_pattern.h"

namespace tesk::ctl {

bool MatchesNamePattern(const std::string& pattern, const std::string& text) {
  // An fnmatch error is nonzero too, so it counts as no match.
  return ::fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace tesk::ctl
