// SPDX-License-Identifier: MIT

// What a command did to each unit, and how that is told: one line per unit
// in the table, or one object per unit in JSON under the versioned schema
//
//   {"version": 1, "command": "set-ntp",
//    "results": [{"mac": ..., "hostName": ..., "address": ...,
//                 "outcome": "sent" | "would send" | "applied" |
//                            "not applied" | "refused" | "not answering" |
//                            "back" | "not back",
//                 "reason": null | "...",
//                 "notApplied": [{"field": ..., "asked": ..., "unit": ...}],
//                 "datagrams": [{"to": ..., "port": ..., "broadcast": ...,
//                                "length": ..., "hex": ...}],
//                 "seconds": null | 1.25}]}
//
// "notApplied" is empty unless the outcome is "not applied", "datagrams"
// unless it is "would send", and "seconds" is how long a rebooted unit took
// to announce again.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ctl/dry_run.h"
#include "ctl/found_unit.h"
#include "ctl/json_format.h"
#include "ctl/unit_fields.h"

namespace tesk::ctl {

enum class Verdict {
  kSent,
  kWouldSend,
  kApplied,
  kNotApplied,
  kRefused,
  kNotAnswering,
  kBack,
  kNotBack
};

// One value the unit holds other than the operator asked.
struct Difference {
  std::string field;  // "hostName", "server 1", "zones[3].legend", ...
  std::string asked;
  std::string held;
};

struct UnitResult {
  // The unit as the unit document names it.
  std::string mac;
  std::string hostName;
  std::string address;
  Verdict verdict = Verdict::kSent;
  std::string reason;  // why it was refused, or what it did not answer
  std::vector<Difference> differences;
  std::vector<Captured> datagrams;
  std::optional<double> seconds;
};

// The name a verdict has in both renderings ("not applied").
const char* VerdictName(Verdict verdict);

// Whether a script should take the unit's outcome as a failure.
bool Failed(Verdict verdict);

class Results {
 public:
  explicit Results(std::string command) : m_command(std::move(command)) {}

  UnitResult& Add(const FoundUnit& unit, Verdict verdict);

  // One line per unit ("MAC NAME: applied"), one per datagram under a dry
  // run, every unit text escaped for a terminal.
  std::string Table() const;
  Json Document() const;
  // What the discovery came to, carried by the document.
  void SetDiscovery(const DiscoveryFacts& facts) { m_discovery = facts; }

  // 0 when every unit is done, 1 when any failed.
  int ExitCode() const;

  const std::vector<UnitResult>& All() const { return m_results; }

 private:
  std::string m_command;
  std::vector<UnitResult> m_results;
  std::optional<DiscoveryFacts> m_discovery;
};

}  // namespace tesk::ctl
