// SPDX-License-Identifier: MIT

#include "ctl/metrics_format.h"

#include <cstdio>
#include <set>

#include "protocol/messages.h"
#include "units/format.h"

namespace tesk::ctl {
namespace {

// Writes the two header lines that go before a metric's samples. The help text is copied as it
// stands, so it must hold no line feed or backslash.
void Family(std::string& out, const char* name, const char* help, const char* type = "gauge") {
  out += "# HELP ";
  out += name;
  out += ' ';
  out += help;
  out += "\n# TYPE ";
  out += name;
  out += ' ';
  out += type;
  out += '\n';
}

// The labels go between the braces untouched, so the caller must already have passed their values
// through LabelValue.
std::string Sample(const char* name, const std::string& labels, double value) {
  char number[64];
  // Seventeen significant digits are enough to read the same double back, while a whole number
  // stays short: 1 is written as "1".
  std::snprintf(number, sizeof number, "%.17g", value);
  return std::string(name) + "{" + labels + "} " + number + "\n";
}

// Every per-unit sample starts its label set with this one, which is what makes the MAC the key to
// join on.
std::string MacLabel(const FoundUnit& u) { return "mac=\"" + LabelValue(MacText(u)) + "\""; }

std::string ServerLabels(const FoundUnit& u, std::size_t k) {
  return MacLabel(u) + ",server=\"" + std::to_string(k + 1) + "\"";
}

}  // namespace

// Going byte by byte is sound for UTF-8, because every byte of a multi-byte character is 0x80 or
// above and so cannot equal one of the three escaped characters. A name such as a"b comes out as
// a\"b.
std::string LabelValue(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The units are first reduced to one per MAC. Each metric is then written in full before the next
// begins, because the format wants all samples of a metric in one group. That is why the units are
// walked again for each family instead of once for all of them.
std::string MetricsText(const std::vector<FoundUnit>& units, const ScanFacts& facts) {
  // One unit per MAC, in the order found.
  std::vector<const FoundUnit*> keyed;
  std::set<std::string> seen;
  std::set<std::string> shared;
  for (const FoundUnit& u : units) {
    const std::string mac = MacText(u);
    if (seen.insert(mac).second) {
      // The pointers refer to elements of the caller's vector, which outlives this call and is not
      // changed by it.
      keyed.push_back(&u);
    } else {
      // A set counts the MAC once however many units repeat it: three units with one MAC give one
      // entry in keyed and one in shared.
      shared.insert(mac);
    }
  }

  std::string out;
  for (const std::string& mac : shared) {
    out += "# " + mac + " is announced by more than one unit; only the first is written\n";
  }

  Family(out, "tesk_unit_info",
         "A unit that answered the discovery, with its identity as labels (always 1).");
  for (const FoundUnit* u : keyed) {
    out += Sample("tesk_unit_info",
                  MacLabel(*u) + ",host_name=\"" + LabelValue(HostNameText(*u)) + "\",model=\"" +
                      LabelValue(ModelText(*u)) + "\",software=\"" +
                      LabelValue(FormatVersion(u->announce.softwareVersion).utf8_string()) + "\"",
                  1);
  }

  Family(out, "tesk_unit_status_answered",
         "Whether the unit answered its status question in this scan (1) or not (0).");
  for (const FoundUnit* u : keyed) {
    out += Sample("tesk_unit_status_answered", MacLabel(*u), u->status ? 1 : 0);
  }

  // What a unit that did not answer holds is unknown: it has no sample,
  // rather than a 0 that would read as "not locked".
  Family(out, "tesk_unit_locked", "Whether the unit is locked to its time source (1) or not (0).");
  for (const FoundUnit* u : keyed) {
    // The comparison gives 1 or 0, so any nonzero locked value is written as 1.
    if (u->status) out += Sample("tesk_unit_locked", MacLabel(*u), u->status->locked != 0);
  }
  Family(out, "tesk_unit_sync_source",
         "The unit's synchronisation source, as the code its status reply carries.");
  for (const FoundUnit* u : keyed) {
    if (u->status) out += Sample("tesk_unit_sync_source", MacLabel(*u), u->status->syncSource);
  }

  // The three server metrics differ only in name, help and the byte they read, so a pointer to
  // member lets one loop write them all. A further byte of NtpServerInfo needs only a row in the
  // table.
  struct ServerGauge {
    const char* name;
    const char* help;
    std::uint8_t NtpServerInfo::*field;
  };
  const ServerGauge serverGauges[] = {
      {"tesk_unit_ntp_server_enabled", "Whether the unit's NTP server entry is enabled (1 or 0).",
       &NtpServerInfo::enabled},
      {"tesk_unit_ntp_server_status", "The status code of the unit's NTP server entry.",
       &NtpServerInfo::status},
      {"tesk_unit_ntp_server_lock_state", "The lock state code of the unit's NTP server entry.",
       &NtpServerInfo::lockState},
  };
  // The metric is the outer loop and the units the inner one, so that the samples of each metric
  // stay together under its header.
  for (const ServerGauge& g : serverGauges) {
    Family(out, g.name, g.help);
    for (const FoundUnit* u : keyed) {
      if (!u->status) continue;
      for (std::size_t k = 0; k < status::kServerCount; ++k) {
        double value = u->status->servers[k].*g.field;
        // The help promises 1 or 0, so an enabled byte of 2 is written as 1. The other two are
        // codes and go out as the unit sent them.
        if (g.field == &NtpServerInfo::enabled) value = value != 0;
        out += Sample(g.name, ServerLabels(*u, k), value);
      }
    }
  }

  // The metrics from here on describe the whole scan and carry no labels, so they are written
  // directly instead of through Sample, which puts braces after the name.
  Family(out, "tesk_scan_units_found", "Units that answered the discovery, one per MAC.");
  out += "tesk_scan_units_found " + std::to_string(keyed.size()) + "\n";
  Family(out, "tesk_scan_shared_macs", "MACs that more than one unit announced.");
  out += "tesk_scan_shared_macs " + std::to_string(shared.size()) + "\n";
  Family(out, "tesk_scan_duration_seconds",
         "How long the discovery and the status questions took.");
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%.6f", facts.durationSeconds);
  out += std::string("tesk_scan_duration_seconds ") + seconds + "\n";
  Family(out, "tesk_scan_discovery_rounds",
         "Discoveries the scan sent: again while the system dropped answers.");
  out += "tesk_scan_discovery_rounds " + std::to_string(facts.discoveryRounds) + "\n";
  Family(out, "tesk_scan_units_may_be_missing",
         "1 when the scan's last discovery still lost answers, so that units may be missing.");
  out +=
      std::string("tesk_scan_units_may_be_missing ") + (facts.unitsMayBeMissing ? "1" : "0") + "\n";
  // A lost answer must show: where the system counts what it dropped on the
  // port, the count is a counter from the moment teskctl opened it (an
  // exporter's whole life, a single run's for metrics); where it cannot
  // tell, a 0 would say none were, so the metric is left out.
  if (facts.datagramsDropped) {
    Family(out, "tesk_datagrams_dropped_total",
           "Datagrams the system dropped on the unit port for want of room since teskctl "
           "opened it.",
           "counter");
    out += "tesk_datagrams_dropped_total " + std::to_string(*facts.datagramsDropped) + "\n";
  } else {
    // A line whose first word after the # is neither HELP nor TYPE is a plain comment, which a
    // reader of the format skips.
    out +=
        "# tesk_datagrams_dropped_total is not written: this system does not tell how many "
        "datagrams it dropped\n";
  }
  return out;
}

}  // namespace tesk::ctl
