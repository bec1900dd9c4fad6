// SPDX-License-Identifier: MIT

// The C library's shell-wildcard rules written out, for systems whose own
// matcher follows other rules (Windows matches file names without sets).
#include <cstddef>

#include "ctl/name_pattern.h"

namespace tesk::ctl {
namespace {

unsigned char Folded(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// A set at pattern[*at] (just past the '['): whether `c` is in it; *at is
// moved past the closing ']'. False with *at unchanged when the set is not
// closed, and the '[' is then an ordinary character.
bool InSet(const std::string& pattern, std::size_t* at, unsigned char c, bool* closed) {
  std::size_t i = *at;
  bool negated = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negated = true;
    ++i;
  }
  bool found = false;
  bool first = true;
  while (i < pattern.size() && (first || pattern[i] != ']')) {
    first = false;
    unsigned char low = Folded(pattern[i]);
    if (pattern[i] == '\\' && i + 1 < pattern.size()) low = Folded(pattern[++i]);
    ++i;
    unsigned char high = low;
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      high = Folded(pattern[i + 1]);
      if (pattern[i + 1] == '\\' && i + 2 < pattern.size()) high = Folded(pattern[++i + 1]);
      i += 2;
    }
    if (c >= low && c <= high) found = true;
  }
  if (i >= pattern.size()) {
    *closed = false;
    return false;
  }
  *closed = true;
  *at = i + 1;
  return found != negated;
}

bool Match(const std::string& pattern, std::size_t p, const std::string& text, std::size_t t) {
  while (p < pattern.size()) {
    const char c = pattern[p];
    if (c == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      if (p == pattern.size()) return true;
      for (std::size_t from = t; from <= text.size(); ++from) {
        if (Match(pattern, p, text, from)) return true;
      }
      return false;
    }
    if (t == text.size()) return false;
    if (c == '?') {
      ++p;
      ++t;
      continue;
    }
    if (c == '[') {
      std::size_t after = p + 1;
      bool closed = false;
      const bool in = InSet(pattern, &after, Folded(text[t]), &closed);
      if (closed) {
        if (!in) return false;
        p = after;
        ++t;
        continue;
      }
    }
    char literal = c;
    if (c == '\\' && p + 1 < pattern.size()) literal = pattern[++p];
    if (Folded(literal) != Folded(text[t])) return false;
    ++p;
    ++t;
  }
  return t == text.size();
}

}  // namespace

bool MatchesWildcard(const std::string& pattern, const std::string& text) {
  return Match(pattern, 0, text, 0);
}

}  // namespace tesk::ctl
