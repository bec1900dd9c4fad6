// SPDX-License-Identifier: MIT

// Everything a parsed command line holds, as one text, so that two answers
// compare whole and a difference shows where it lies.
#pragma once

#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "ctl/command_line.h"

namespace tesk::test {

// Flattens a parsed command line into one string with its fields in a fixed order, so that a plain
// string comparison covers them together. InvocationText writes the exit code and both output
// texts first, and goes on to the invocation only if there is one. Put handles optional values,
// writing a dash for an empty one.
template <typename T>
inline void Put(std::ostream& out, const std::optional<T>& v) {
  if (v) {
    out << *v << ';';
  } else {
    out << "-;";
  }
}

inline std::string InvocationText(const ctl::ParsedCommandLine& p) {
  std::ostringstream out;
  out << p.exitCode << '\n' << p.out << '\n' << p.err << '\n';
  if (!p.invocation) return out.str();
  const ctl::Invocation& i = *p.invocation;
  // The flags from status to onlyZones run together without separators, so a differing flag is
  // found by its position in this order.
  out << static_cast<int>(i.command) << ';' << static_cast<int>(i.format) << ';' << i.wait.count()
      << ';' << i.timeout.count() << ';' << i.maxUnits << ';' << i.status << i.dryRun << i.yes
      << i.verify << i.quiet << i.otherUnit << i.waitBack << i.onlyNetwork << i.onlyNtp
      << i.onlyZones << ';';
  for (const std::string& u : i.selection.units) out << u << ',';
  out << ';' << i.selection.all << ';' << i.selection.match << ';';
  for (const std::string& e : i.selection.exclude) out << e << ',';
  // An unset model prints as -1.
  out << ';' << (i.selection.model ? static_cast<int>(*i.selection.model) : -1) << ';';
  for (std::uint32_t t : i.targets) out << t << ',';
  out << ';';
  Put(out, i.network.hostName);
  Put(out, i.network.ipMode);
  Put(out, i.network.address);
  Put(out, i.network.subnet);
  Put(out, i.network.gateway);
  // Each entry gives a dash when unset, "off" when switched off, and otherwise its address as a
  // decimal number.
  for (const auto& s : i.ntp)
    out << (s ? (s->off ? "off" : std::to_string(s->address)) : "-") << ',';
  out << ';' << i.zonesFile << ';' << i.outputFile << ';' << i.expectFile << ';' << i.backupFile
      << ';';
  Put(out, i.check.expectCount);
  if (i.check.expectUnits) {
    for (const auto& u : *i.check.expectUnits) out << u.mac << '/' << u.hostName << ',';
  }
  out << ';' << (i.check.warning ? i.check.warning->Text() : "-") << ';'
      << (i.check.critical ? i.check.critical->Text() : "-") << ';';
  // Without the cast a std::uint8_t would print as a character, so 1 would come out as a control
  // byte.
  for (std::uint8_t s : i.check.syncSources) out << static_cast<int>(s) << ',';
  out << ';' << i.listen.address << ':' << i.listen.port << ';' << i.minInterval.count() << ';';
  for (const auto& [from, to] : i.restoreAs) out << from << '=' << to << ',';
  return out.str();
}

}  // namespace tesk::test
