// SPDX-License-Identifier: MIT

#include "ctl/selectors.h"

#include <algorithm>
#include <cctype>

#include "ctl/name_pattern.h"
#include "ctl/printable.h"
#include "units/address.h"

namespace tesk::ctl {
namespace {

// An error lists at most this many candidates, and says how many it left out.
constexpr std::size_t kMaxCandidates = 20;

// The cast matters: the character functions are undefined for negative values, which a plain char
// above 0x7F may be.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "00:1a:2b:3c:4d:5e" or with hyphens, in the window's text.
std::string CanonicalMac(const std::string& s) {
  std::string mac = Upper(s);
  std::replace(mac.begin(), mac.end(), '-', ':');
  return mac;
}

// Expects the kind that KindOf gave for this same selector. MACs are compared as text in one
// canonical form, addresses as numbers.
bool Matches(const FoundUnit& unit, const std::string& selector, SelectorKind kind) {
  switch (kind) {
    case SelectorKind::kMac:
      return MacText(unit) == CanonicalMac(selector);
    case SelectorKind::kAddress:
      return unit.announce.address == ParseAddress(wxString::FromUTF8(selector));
    case SelectorKind::kHostName:
      // Host names are not case-sensitive on a network.
      return Lower(HostNameText(unit)) == Lower(selector);
    // A malformed address matches no unit; it is not tried as a host name.
    case SelectorKind::kBadAddress:
      return false;
  }
  return false;
}

bool Glob(const std::string& pattern, const FoundUnit& unit) {
  return MatchesNamePattern(pattern, HostNameText(unit));
}

// The filters narrow together: a unit must fit the match pattern, fit none of the excludes and be
// of the model. A filter that was not given lets every unit through.
bool PassesFilters(const FoundUnit& unit, const Selection& s) {
  if (!s.match.empty() && !Glob(s.match, unit)) return false;
  for (const std::string& pattern : s.exclude) {
    if (Glob(pattern, unit)) return false;
  }
  return !s.model || ModelClassOf(unit.announce.deviceType) == *s.model;
}

std::vector<std::size_t> AllIndices(const std::vector<FoundUnit>& units) {
  std::vector<std::size_t> all(units.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  return all;
}

// An empty list is reported as an empty scan, so callers pass either every unit or the units in
// conflict.
std::string WithCandidates(const std::string& message, const std::vector<FoundUnit>& units,
                           const std::vector<std::size_t>& indices) {
  if (indices.empty()) return message + "; no unit answered the scan";
  return message + ":\n" + CandidateLines(units, indices);
}

// Rebuilds the options for an error message, so --all with one exclude reads --all --exclude
// "lab*".
std::string Describe(const Selection& s) {
  std::string d;
  if (s.all) d = "--all";
  // The std::string in the middle is needed, as two character pointers cannot be added.
  if (!s.match.empty()) d += (d.empty() ? "" : " ") + std::string("--match \"") + s.match + "\"";
  if (s.model) d += (d.empty() ? "" : " ") + std::string("--model ") + ModelClassName(*s.model);
  for (const std::string& pattern : s.exclude) {
    d += (d.empty() ? "" : " ") + std::string("--exclude \"") + pattern + "\"";
  }
  return d;
}

}  // namespace

SelectorKind KindOf(const std::string& selector) {
  // Six pairs of hex digits and five separators make 17 characters, with the separators at 2, 5,
  // 8, 11 and 14, where i % 3 is 2. Colons and hyphens may be mixed, since CanonicalMac turns both
  // into colons.
  if (selector.size() == 17) {
    bool mac = true;
    for (std::size_t i = 0; i < selector.size() && mac; ++i) {
      const char c = selector[i];
      mac = (i % 3 == 2) ? (c == ':' || c == '-') : IsHex(c);
    }
    if (mac) return SelectorKind::kMac;
  }
  // Text of digits and dots alone is taken as an attempt at an address, so a mistyped one is
  // refused and not looked up as a host name. Digits without a dot, such as 1234, remain a host
  // name.
  const bool addressLike = !selector.empty() && selector.find('.') != std::string::npos &&
                           std::all_of(selector.begin(), selector.end(),
                                       [](unsigned char c) { return c == '.' || std::isdigit(c); });
  if (addressLike) {
    return IsWellFormedAddress(wxString::FromUTF8(selector)) ? SelectorKind::kAddress
                                                             : SelectorKind::kBadAddress;
  }
  return SelectorKind::kHostName;
}

// Needs no scan, only the selection itself; an empty string means it can be used.
std::string CheckSelection(const Selection& selection) {
  for (const std::string& u : selection.units) {
    if (u.empty()) return "UNIT \"\": an empty unit name selects nothing";
    if (KindOf(u) == SelectorKind::kBadAddress) {
      return "UNIT \"" + u + "\": not an IPv4 address (four numbers from 0 to 255)";
    }
  }
  if (selection.all && !selection.units.empty()) {
    return "--all selects every unit; give it without UNIT names";
  }
  return std::string();
}

// Marks units in `chosen`, either those the selectors hit or all of them, then filters the marked
// ones. Because they are flags, a unit named by both MAC and address is selected once, and the
// indices follow the order of `units`. Whenever a fault is set, the indices are left empty.
Selected Select(const std::vector<FoundUnit>& units, const Selection& selection, bool exactlyOne) {
  Selected result;
  const std::vector<std::size_t> everyone = AllIndices(units);
  std::vector<bool> chosen(units.size(), false);

  for (const std::string& selector : selection.units) {
    const SelectorKind kind = KindOf(selector);
    std::vector<std::size_t> hits;
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (Matches(units[i], selector, kind)) hits.push_back(i);
    }
    // One name without an answer fails the whole selection, even if the others were found.
    if (hits.empty()) {
      result.error =
          WithCandidates("\"" + Printable(selector) + "\" did not answer", units, everyone);
      result.fault = SelectFault::kNotAnswering;
      return result;
    }
    // A MAC or address is meant to name a single unit, so two hits are an error even where several
    // units may be selected. A host name may stand for several.
    if (hits.size() > 1 && kind != SelectorKind::kHostName) {
      result.error = WithCandidates("\"" + Printable(selector) + "\" is ambiguous: " +
                                        std::to_string(hits.size()) + " units answer for it",
                                    units, hits);
      result.fault = SelectFault::kAmbiguous;
      return result;
    }
    if (hits.size() > 1 && exactlyOne) {
      result.fault = SelectFault::kAmbiguous;
      result.error = WithCandidates("\"" + Printable(selector) + "\" matches " +
                                        std::to_string(hits.size()) + " units; name one by its MAC",
                                    units, hits);
      return result;
    }
    for (std::size_t i : hits) chosen[i] = true;
  }
  // Without names, the filters start from every unit. An --exclude by itself only narrows and
  // chooses none.
  if (selection.units.empty() && (selection.all || !selection.match.empty() || selection.model)) {
    std::fill(chosen.begin(), chosen.end(), true);
  }

  for (std::size_t i = 0; i < units.size(); ++i) {
    if (chosen[i] && PassesFilters(units[i], selection)) result.indices.push_back(i);
  }
  // Also reached when the named units answered but the filters removed them all.
  if (result.indices.empty()) {
    const std::string what = selection.units.empty()
                                 ? Describe(selection)
                                 : "the units named, narrowed by " + Describe(selection) + ",";
    result.error = WithCandidates(what + " matches no unit that answered", units, everyone);
    result.fault = SelectFault::kNotAnswering;
    return result;
  }
  // Each selector may have hit one unit and the total still be two, so the count is checked again
  // after filtering.
  if (exactlyOne && result.indices.size() > 1) {
    result.fault = SelectFault::kAmbiguous;
    result.error = WithCandidates(
        std::to_string(result.indices.size()) + " units are selected where one is needed", units,
        result.indices);
    // The candidate lines above still needed these indices.
    result.indices.clear();
  }
  return result;
}

// Host names do not count as exact, because Select lets one match several units, and any filter
// makes the outcome depend on what else answers.
bool NamesUnitsExactly(const Selection& selection) {
  if (selection.units.empty() || selection.all || !selection.match.empty() || selection.model ||
      !selection.exclude.empty()) {
    return false;
  }
  return std::all_of(selection.units.begin(), selection.units.end(), [](const std::string& u) {
    const SelectorKind kind = KindOf(u);
    return kind == SelectorKind::kMac || kind == SelectorKind::kAddress;
  });
}

// False for a host name even if it fits the unit, in line with NamesUnitsExactly.
bool IsNamedBy(const FoundUnit& unit, const std::string& selector) {
  const SelectorKind kind = KindOf(selector);
  return (kind == SelectorKind::kMac || kind == SelectorKind::kAddress) &&
         Matches(unit, selector, kind);
}

std::string CandidateLines(const std::vector<FoundUnit>& units,
                           const std::vector<std::size_t>& indices) {
  std::string lines;
  std::size_t shown = 0;
  for (std::size_t i : indices) {
    if (shown == kMaxCandidates) {
      // For 25 indices this follows the twentieth line and says 5 more; with exactly 20 the loop
      // ends before it.
      lines += "  ... and " + std::to_string(indices.size() - shown) + " more\n";
      break;
    }
    const FoundUnit& u = units[i];
    lines += "  " + MacText(u) + "  " + AddressText(u.announce.address) + "  " +
             Printable(HostNameText(u)) + "\n";
    ++shown;
  }
  // The caller gets no trailing newline; the check is needed because pop_back on an empty string
  // is undefined.
  if (!lines.empty()) lines.pop_back();
  return lines;
}

}  // namespace tesk::ctl
