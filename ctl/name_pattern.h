// SPDX-License-Identifier: MIT

// Shell wildcards on unit host names, as an operator types them.
#pragma once

#include <string>

namespace tesk::ctl {

// Whether `text` matches the shell wildcard `pattern` (*, ?, [set], and a
// backslash that takes the next character as itself), letters in either
// case matching each other.
bool MatchesNamePattern(const std::string& pattern, const std::string& text);

// The same rules, written out here rather than taken from the system: what
// MatchesNamePattern is where the system has no such matcher.
bool MatchesWildcard(const std::string& pattern, const std::string& text);

}  // namespace tesk::ctl
