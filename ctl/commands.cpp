// SPDX-License-Identifier: MIT

#include "ctl/commands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "ctl/atomic_file.h"
#include "ctl/csv_format.h"
#include "ctl/dry_run.h"
#include "ctl/exporter.h"
#include "ctl/fleet_backup.h"
#include "ctl/fleet_expectation.h"
#include "ctl/fleet_record.h"
#include "ctl/input_file.h"
#include "ctl/json_format.h"
#include "ctl/metrics_format.h"
#include "ctl/outcome.h"
#include "ctl/outgoing.h"
#include "ctl/printable.h"
#include "ctl/queries.h"
#include "ctl/table_format.h"
#include "ctl/zones_document.h"
#include "protocol/announce.h"
#include "protocol/messages.h"
#include "protocol/set_network.h"
#include "protocol/socket_library.h"
#include "protocol/zone_rules.h"

namespace tesk::ctl {
namespace {

const char kPortInUse[] = "teskctl: port 11110 is in use, is Tesk running?";
const char kNoNetwork[] = "no network: the discovery could not be sent";
const char kNtpUnknown[] = "never answered a status request, so its servers are unknown";
const char kNtpFromDhcp[] = "takes its NTP servers from DHCP (full DHCP mode)";
const char kAddressShared[] =
    "shares its address with another unit, so a reply from there could be either's";

// A read-back that does not show the value yet is asked again after this
// pause, until the unit's time is up: a unit may apply a set a moment after
// it has answered.
constexpr auto kRecheckPause = std::chrono::milliseconds(100);
// How long a scan that has heard the units it names still listens for a
// second unit that answers for one of their MACs or addresses. Units answer
// a discovery at once; this is what a named unit's command costs over its
// answer.
constexpr auto kNamedLinger = std::chrono::milliseconds(150);
// How often a rebooted unit is looked for.
constexpr auto kBackPollInterval = std::chrono::milliseconds(250);

using Units = std::vector<FoundUnit>;
using Indices = std::vector<std::size_t>;

// Messages from the fleet model span lines; a report line must not.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  return line;
}

std::string Label(const FoundUnit& u) { return MacText(u) + " " + Printable(HostNameText(u)); }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The same unit as announced before and after a command: its MAC and its
// identifier, whatever address it now has.
bool SameIdentity(const FoundUnit& a, const FoundUnit& b) {
  return a.announce.mac == b.announce.mac && a.announce.unitId == b.announce.unitId;
}

bool ModeReported(const FoundUnit& u) {
  return u.announce.softwareVersion >= announce::kIpModeReportedVersion;
}

// Every mode above DHCP takes address and servers from the DHCP server, as
// the window's rule has it; the set names that family kIpModeFullDhcp.
bool IsFullDhcp(std::int32_t mode) { return mode > kIpModeDhcp; }

// Whether the unit holds the IP mode asked for.
bool HoldsMode(std::int32_t held, std::int32_t asked) {
  return held == asked || (IsFullDhcp(asked) && IsFullDhcp(held));
}

std::vector<Difference> NetworkDifferences(const FoundUnit& now, const NetworkChoice& asked) {
  std::vector<Difference> d;
  if (asked.hostName && HostNameText(now) != *asked.hostName) {
    d.push_back({"hostName", Quoted(*asked.hostName), Quoted(HostNameText(now))});
  }
  // Units whose software is older than the IP mode report do not say.
  if (asked.ipMode && ModeReported(now) && !HoldsMode(now.announce.ipMode, *asked.ipMode)) {
    d.push_back({"ipMode", std::to_string(*asked.ipMode), std::to_string(now.announce.ipMode)});
  }
  const struct {
    const char* field;
    const std::optional<std::uint32_t>& value;
    std::uint32_t held;
  } addresses[] = {{"address", asked.address, now.announce.address},
                   {"subnet", asked.subnet, now.announce.subnet},
                   {"gateway", asked.gateway, now.announce.gateway}};
  for (const auto& a : addresses) {
    if (a.value && *a.value != a.held)
      d.push_back({a.field, AddressText(*a.value), AddressText(a.held)});
  }
  return d;
}

std::vector<Difference> NtpDifferences(const StatusInfo& status, const NtpChoice& asked) {
  std::vector<Difference> d;
  for (std::size_t k = 0; k < asked.size(); ++k) {
    if (!asked[k]) continue;
    const NtpServerInfo& held = status.servers[k];
    // A server asked off at an address is read back with the address it holds.
    const auto text = [&](bool on, std::uint32_t address) {
      if (on) return AddressText(address);
      return asked[k]->offAtAddress ? "off at " + AddressText(address) : std::string("off");
    };
    const std::string heldText = text(held.enabled != 0, held.address);
    const std::string askedText = text(!asked[k]->off, asked[k]->address);
    if (heldText != askedText)
      d.push_back({"server " + std::to_string(k + 1), askedText, heldText});
  }
  return d;
}

const char* CommandName(Command c) {
  switch (c) {
    case Command::kScan:
      return "scan";
    case Command::kShow:
      return "show";
    case Command::kSetNetwork:
      return "set-network";
    case Command::kSetNtp:
      return "set-ntp";
    case Command::kZonesGet:
      return "zones get";
    case Command::kZonesSet:
      return "zones set";
    case Command::kReboot:
      return "reboot";
    case Command::kFirmwareMode:
      return "firmware-mode";
    case Command::kMetrics:
      return "metrics";
    case Command::kCheck:
      return "check";
    case Command::kExporter:
      return "exporter";
    case Command::kBackup:
      return "backup";
    case Command::kDiff:
      return "diff";
    case Command::kRestore:
      return "restore";
  }
  return "";
}

class Runner {
 public:
  Runner(const Invocation& inv, Console& console, Session& session)
      : m_inv(inv),
        m_console(console),
        m_session(session),
        m_progress(Progress::StandardError()),
        m_results(CommandName(inv.command)) {}

  int Execute() {
    const int code = Dispatch();
    // A run that found fewer units than may be there does not pass for
    // done; the check and the exporter say it in their own terms.
    if (code == kExitDone && m_discovery.unitsMayBeMissing && m_inv.command != Command::kCheck &&
        m_inv.command != Command::kExporter) {
      return kExitUnitFailed;
    }
    return code;
  }

 private:
  int Dispatch() {
    switch (m_inv.command) {
      case Command::kScan:
        return ScanCommand();
      case Command::kShow:
        return ShowCommand();
      case Command::kSetNetwork:
        return SetNetwork();
      case Command::kSetNtp:
        return SetNtp();
      case Command::kZonesGet:
        return ZonesGet();
      case Command::kZonesSet:
        return ZonesSet();
      case Command::kReboot:
        return Short(&RebootCommand, "Reboot");
      case Command::kFirmwareMode:
        return Short(&FirmwareModeCommand, "Put into firmware-update mode");
      case Command::kMetrics:
        return Metrics();
      case Command::kCheck:
        return Check();
      case Command::kExporter:
        return Exporter();
      case Command::kBackup:
        return Backup();
      case Command::kDiff:
        return Diff();
      case Command::kRestore:
        return Restore();
    }
    return kExitUsage;
  }

  ScanPlan Plan(std::chrono::milliseconds wait) const {
    ScanPlan p;
    p.wait = wait;
    p.targets = m_inv.targets;
    p.maxUnits = m_inv.maxUnits;
    return p;
  }

  // Scans for the units; with `untilNamed`, a selection that names each of
  // its units by MAC or address ends the scan once they have all answered.
  // False, with `m_code` set, when the discovery could not leave at all.
  bool Scan(bool untilNamed) {
    ScanPlan plan = Plan(m_inv.wait);
    const std::vector<std::string>& named = m_inv.selection.units;
    std::vector<bool> heard(named.size(), false);
    std::size_t left = named.size();
    if (untilNamed && NamesUnitsExactly(m_inv.selection)) {
      plan.enough = [&](const FoundUnit& u) {
        for (std::size_t i = 0; i < named.size(); ++i) {
          if (!heard[i] && IsNamedBy(u, named[i])) {
            heard[i] = true;
            --left;
          }
        }
        return left == 0;
      };
      plan.linger = kNamedLinger;
    }
    ScanResult scan = ctl::Scan(m_session, plan, m_progress);
    if (!scan.discoverySent) {
      m_code = Message(kNoNetwork, kExitUnitFailed);
      return false;
    }
    for (const std::string& mac : scan.sharedMacs) {
      m_console.err << "teskctl: warning: " << mac
                    << " is announced by units that differ in address or identifier;"
                       " each is listed, and the MAC alone names none of them\n";
    }
    for (const std::string& line : scan.sharedAddresses) {
      m_console.err << "teskctl: warning: one address, several units: " << line
                    << "; a reply from there could be any of theirs, so none of them is asked\n";
    }
    if (scan.announcesLeftOut > 0) {
      m_console.err << "teskctl: warning: stopped counting units at " << m_inv.maxUnits << ": "
                    << scan.announcesLeftOut
                    << " announces of further units were left out (--max-units raises the"
                       " limit)\n";
    }
    m_discovery = DiscoveryFacts{scan.rounds, scan.droppedInScan, scan.mayBeMissing};
    m_results.SetDiscovery(m_discovery);
    if (!scan.droppedInScan) {
      if (!m_inv.quiet)
        m_console.err << "teskctl: note: this system cannot tell whether it dropped replies"
                         " for want of room\n";
    } else if (*scan.droppedInScan > 0) {
      const std::string lost = "the system dropped " + std::to_string(*scan.droppedInScan) +
                               " datagrams on the unit port for want of room";
      const std::string sent =
          std::to_string(scan.rounds) + " discover" + (scan.rounds == 1 ? "y" : "ies");
      if (scan.mayBeMissing) {
        m_console.err << "teskctl: warning: " << lost << ", over " << sent
                      << ", the last of them too; units may be missing\n";
      } else if (scan.rounds > 1) {
        m_console.err << "teskctl: note: " << lost << "; after " << sent
                      << " a round lost none and found no unit more\n";
      } else {
        m_console.err << "teskctl: note: " << lost << "; every unit named answered\n";
      }
    }
    m_units = std::move(scan.units);
    return true;
  }

  // Asks for the status of the units at `indices`, saying on standard error
  // when the time given to units reached by broadcast ran out before each
  // had its question.
  void AskStatusOf(const Indices& indices, std::chrono::milliseconds timeout) {
    const std::size_t unasked = AskStatus(m_session, m_units, indices, timeout, m_progress);
    if (unasked == 0) return;
    m_console.err << "teskctl: warning: " << unasked
                  << " units without an address of their own were not asked for their status:"
                     " they are asked one at a time, and --timeout was over\n";
  }

  int Message(const std::string& message, int code) {
    m_console.err << "teskctl: " << message << "\n";
    return code;
  }

  int Usage(const std::string& message) { return Message(message, kExitUsage); }

  std::optional<Indices> Choose(const Selection& selection, bool exactlyOne) {
    Selected s = Select(m_units, selection, exactlyOne);
    if (!s.error.empty()) {
      m_code =
          Message(s.error, s.fault == SelectFault::kNotAnswering ? kExitUnitFailed : kExitUsage);
      return std::nullopt;
    }
    return s.indices;
  }

  std::optional<Indices> Choose(bool exactlyOne) { return Choose(m_inv.selection, exactlyOne); }

  // Commands on more than one unit that can take it off the network or out
  // of service go ahead only with --yes or the operator's word.
  bool Confirmed(const std::string& what, std::size_t count) {
    if (count <= 1 || m_inv.yes || m_inv.dryRun) return true;
    const std::string question = what + " " + std::to_string(count) + " units?";
    const std::optional<bool> answer = m_console.ask ? m_console.ask(question) : std::nullopt;
    if (!answer) {
      m_code =
          Usage(what + " of " + std::to_string(count) + " units needs --yes; nothing was sent");
      return false;
    }
    if (!*answer) {
      m_code = Message("nothing was sent", kExitUsage);
      return false;
    }
    return true;
  }

  // Sends a command, or under --dry-run records the datagrams it would
  // send. False when it was not sent (and the outcome says so).
  bool Deliver(const FoundUnit& unit, const UnitCommand& command) {
    if (m_inv.dryRun) {
      m_results.Add(unit, Verdict::kWouldSend).datagrams = CaptureSends([&] { Send(command); });
      return false;
    }
    if (!Send(command)) {
      m_results.Add(unit, Verdict::kNotAnswering).reason = "the command could not be sent";
      return false;
    }
    return true;
  }

  int Emit() {
    if (m_inv.format == Format::kJson) {
      m_console.out << m_results.Document().dump(2) << "\n";
    } else {
      m_console.out << m_results.Table();
    }
    return m_results.ExitCode();
  }

  // Waits `pause`, taking nothing that arrives for an answer.
  void Pause(std::chrono::milliseconds pause, Clock::time_point deadline) {
    m_session.Receive(std::min(Clock::now() + pause, deadline),
                      [](const Received&) { return false; });
  }

  void PrintUnits(const Units& units, bool withStatus) {
    switch (m_inv.format) {
      case Format::kJson:
        m_console.out << UnitsDocument(units, withStatus, m_discovery).dump(2) << "\n";
        return;
      case Format::kCsv:
        m_console.out << UnitsCsv(units, withStatus);
        return;
      case Format::kTable:
        if (m_inv.command == Command::kShow && units.size() == 1) {
          m_console.out << UnitDetails(units.front(), withStatus);
        } else {
          m_console.out << UnitsTable(units, withStatus);
        }
        return;
    }
  }

  Units Picked(const Indices& indices) const {
    Units picked;
    for (std::size_t i : indices) picked.push_back(m_units[i]);
    return picked;
  }

  int ScanCommand() {
    if (!Scan(false)) return m_code;
    Indices indices;
    if (m_inv.selection.Empty() && m_inv.selection.exclude.empty()) {
      for (std::size_t i = 0; i < m_units.size(); ++i) indices.push_back(i);
    } else {
      // --exclude alone leaves out of every unit.
      Selection s = m_inv.selection;
      s.all = s.units.empty() && s.match.empty() && !s.model;
      auto chosen = Choose(s, false);
      if (!chosen) return m_code;
      indices = *chosen;
    }
    if (m_inv.status) AskStatusOf(indices, m_inv.timeout);
    PrintUnits(Picked(indices), m_inv.status);
    if (!m_inv.status) return kExitDone;
    for (std::size_t i : indices) {
      if (!m_units[i].status) return kExitUnitFailed;
    }
    return kExitDone;
  }

  int ShowCommand() {
    if (!Scan(true)) return m_code;
    auto chosen = Choose(true);
    if (!chosen) return m_code;
    AskStatusOf(*chosen, m_inv.timeout);
    PrintUnits(Picked(*chosen), true);
    return m_units[chosen->front()].status ? kExitDone : kExitUnitFailed;
  }

  int SetNetwork() {
    if (!Scan(true)) return m_code;
    auto chosen = Choose(false);
    if (!chosen) return m_code;
    // One address or one name on several units would make them clash.
    if (chosen->size() > 1 && m_inv.network.address) {
      return Usage("--ip would give " + std::to_string(chosen->size()) +
                   " units one address; name one unit");
    }
    if (chosen->size() > 1 && m_inv.network.hostName) {
      return Usage("--hostname would give " + std::to_string(chosen->size()) +
                   " units one host name; name one unit");
    }
    std::vector<NetworkSettings> settings;
    std::string faults;
    for (std::size_t i : *chosen) {
      const std::string unasked = UnaskedMode(m_units[i]);
      if (!unasked.empty()) faults += "\n  " + Label(m_units[i]) + ": " + unasked;
      std::string error;
      settings.push_back(ChosenNetwork(m_units[i], m_inv.network, &error));
      if (!error.empty()) faults += "\n  " + Label(m_units[i]) + ": " + Printable(error);
    }
    if (!faults.empty()) return Usage("cannot change the network settings of" + faults);
    if (!Confirmed("Change the network settings of", chosen->size())) return m_code;

    Indices sent;
    for (std::size_t n = 0; n < chosen->size(); ++n) {
      const FoundUnit& u = m_units[(*chosen)[n]];
      if (Deliver(u, SetNetworkCommand(u, settings[n]))) sent.push_back((*chosen)[n]);
    }
    if (m_inv.verify) {
      VerifyNetwork(sent);
    } else {
      for (std::size_t i : sent) m_results.Add(m_units[i], Verdict::kSent);
    }
    return Emit();
  }

  // A set carries a mode whatever the operator asked: where neither the
  // operator nor the unit gives one the set could send back, teskctl would
  // choose it, so it asks for it instead.
  std::string UnaskedMode(const FoundUnit& u) const {
    if (m_inv.network.ipMode) return std::string();
    const std::string give = "; give --dhcp, --full-dhcp or --static";
    if (!ModeReported(u)) return "its software does not report its IP mode" + give;
    if (u.announce.ipMode > kIpModeFullDhcp) {
      return "it reports IP mode " + std::to_string(u.announce.ipMode) +
             ", which a set cannot send back" + give;
    }
    return std::string();
  }

  // The announce holds everything a set-network changes, so a new scan
  // reads it back; a unit now at a static address it was given answers
  // from there. A scan ends as soon as every unit set has answered, and is
  // made again while one does not show the values yet.
  void VerifyNetwork(const Indices& sent) {
    const auto deadline = Clock::now() + std::max(m_inv.wait, m_inv.timeout);
    ReadBacks state;
    for (std::size_t i : sent) state[i] = std::nullopt;
    for (;;) {
      std::size_t waiting = 0;
      for (const auto& s : state) waiting += !s.second || !s.second->empty();
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (waiting == 0 || left.count() <= 0) break;
      ScanPlan plan = Plan(left);
      std::vector<bool> heard(m_units.size(), false);
      plan.enough = [&](const FoundUnit& a) {
        for (auto& s : state) {
          if (!heard[s.first] && SameIdentity(a, m_units[s.first])) {
            heard[s.first] = true;
            --waiting;
          }
        }
        return waiting == 0;
      };
      const ScanResult after = ctl::Scan(m_session, plan, m_progress);
      for (auto& s : state) {
        if (s.second && s.second->empty()) continue;  // applied already
        for (const FoundUnit& a : after.units) {
          if (SameIdentity(a, m_units[s.first])) s.second = NetworkDifferences(a, m_inv.network);
        }
      }
      if (!AllApplied(state)) Pause(kRecheckPause, deadline);
    }
    for (const auto& s : state) Judge(m_units[s.first], s.second);
  }

  using ReadBacks = std::map<std::size_t, std::optional<std::vector<Difference>>>;

  static bool AllApplied(const ReadBacks& state) {
    return std::all_of(state.begin(), state.end(),
                       [](const auto& s) { return s.second && s.second->empty(); });
  }

  // The outcome of a read-back: never heard, or the values not held.
  void Judge(const FoundUnit& u, const std::optional<std::vector<Difference>>& differences) {
    if (!differences) {
      m_results.Add(u, Verdict::kNotAnswering).reason = "the read-back was not answered";
    } else if (differences->empty()) {
      m_results.Add(u, Verdict::kApplied);
    } else {
      m_results.Add(u, Verdict::kNotApplied).differences = *differences;
    }
  }

  int SetNtp() {
    if (!Scan(true)) return m_code;
    auto chosen = Choose(false);
    if (!chosen) return m_code;
    // The servers not given are kept from what each unit reports now.
    AskStatusOf(*chosen, m_inv.timeout);
    Indices sent;
    Indices unverifiable;
    const std::vector<bool> shared = AddressShared(m_units);
    // Only a set that gives all four servers keeps nothing from a reply.
    const bool everyServer = std::all_of(m_inv.ntp.begin(), m_inv.ntp.end(),
                                         [](const auto& server) { return server.has_value(); });
    for (std::size_t i : *chosen) {
      const FoundUnit& u = m_units[i];
      if (shared[i] && !everyServer) {
        m_results.Add(u, Verdict::kRefused).reason =
            std::string(kAddressShared) +
            ", and its servers are unknown: give all four --server values";
        continue;
      }
      if (shared[i]) {
        if (IsFullDhcp(u.announce.ipMode)) {
          m_results.Add(u, Verdict::kRefused).reason = kNtpFromDhcp;
          continue;
        }
        // Nothing is kept from the unit, so a server turned off goes with
        // no address.
        NtpServerSettings servers{};
        for (std::size_t k = 0; k < servers.size(); ++k) {
          servers[k].enabled = m_inv.ntp[k]->off ? 0 : 1;
          servers[k].address = m_inv.ntp[k]->off ? 0 : m_inv.ntp[k]->address;
        }
        if (Deliver(u, SetNtpCommand(u, servers))) unverifiable.push_back(i);
        continue;
      }
      if (!u.status) {
        m_results.Add(u, Verdict::kNotAnswering).reason = kNtpUnknown;
        continue;
      }
      if (IsFullDhcp(u.announce.ipMode)) {
        m_results.Add(u, Verdict::kRefused).reason = kNtpFromDhcp;
        continue;
      }
      std::string refusal;
      const auto servers = ChosenNtp(u, m_inv.ntp, &refusal);
      if (!servers) {
        m_results.Add(u, Verdict::kRefused).reason = OneLine(refusal);
        continue;
      }
      if (Deliver(u, SetNtpCommand(u, *servers))) sent.push_back(i);
    }
    if (m_inv.verify) {
      VerifyNtp(sent);
    } else {
      for (std::size_t i : sent) m_results.Add(m_units[i], Verdict::kSent);
    }
    for (std::size_t i : unverifiable) {
      UnitResult& o = m_results.Add(m_units[i], Verdict::kSent);
      if (m_inv.verify) o.reason = std::string(kAddressShared) + ", so it cannot be read back";
    }
    return Emit();
  }

  // Each read-back is a new question, asked after the set with what was
  // queued before it thrown away; a unit that does not show the servers yet
  // is asked again until its time is up.
  void VerifyNtp(const Indices& sent) {
    const auto deadline = Clock::now() + m_inv.timeout;
    ReadBacks state;
    for (std::size_t i : sent) state[i] = std::nullopt;
    for (;;) {
      Indices ask;
      for (const auto& s : state) {
        if (!s.second || !s.second->empty()) ask.push_back(s.first);
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (ask.empty() || left.count() <= 0) break;
      for (std::size_t i : ask) m_units[i].status.reset();
      AskStatusOf(ask, left);
      for (std::size_t i : ask) {
        if (m_units[i].status) state[i] = NtpDifferences(*m_units[i].status, m_inv.ntp);
      }
      if (!AllApplied(state)) Pause(kRecheckPause, deadline);
    }
    for (const auto& s : state) Judge(m_units[s.first], s.second);
  }

  // The display, its current table, and the table loaded from it.
  struct Display {
    std::size_t index;
    ZoneTable table;
  };

  std::optional<Display> ReadDisplay() {
    if (!Scan(true)) return std::nullopt;
    auto chosen = Choose(true);
    if (!chosen) return std::nullopt;
    const FoundUnit& u = m_units[chosen->front()];
    if (!IsZoneDisplay(u.announce.deviceType)) {
      m_code = Usage(Label(u) + ": not a time zone display (" + ModelText(u) +
                     "); it has no zone table");
      return std::nullopt;
    }
    if (AddressShared(m_units)[chosen->front()]) {
      m_code = Message(Label(u) + ": " + kAddressShared + "; its zone table cannot be read",
                       kExitUnitFailed);
      return std::nullopt;
    }
    const std::string refusal = ZoneRefusal(u);
    if (!refusal.empty()) {
      m_code = Usage(Label(u) + ": " + OneLine(refusal));
      return std::nullopt;
    }
    Display d{chosen->front(), ZoneTable{}};
    if (!LoadTable(u, d.table)) {
      // zones get writes its document alone to standard output, often to a
      // file; the fault goes beside it.
      if (m_inv.command == Command::kZonesGet) {
        m_code = Message(Label(u) + ": did not send its zone table", kExitUnitFailed);
      } else {
        m_results.Add(u, Verdict::kNotAnswering).reason = "did not send its zone table";
        m_code = Emit();
      }
      return std::nullopt;
    }
    return d;
  }

  bool LoadTable(const FoundUnit& u, ZoneTable& table) {
    const auto index = static_cast<std::size_t>(&u - m_units.data());
    const auto block = AskZoneTable(m_session, m_units, index, m_inv.timeout);
    if (!block) return false;
    return table.Load(block->data(), block->size(), UsesLongZoneForm(u.announce.softwareVersion));
  }

  int ZonesGet() {
    const auto display = ReadDisplay();
    if (!display) return m_code;
    m_console.out << ZonesDocument(m_units[display->index], display->table).dump(2) << "\n";
    return kExitDone;
  }

  int ZonesSet() {
    std::string text;
    if (const std::string unread = ReadInputFile(m_inv.zonesFile, &text); !unread.empty()) {
      return Usage(unread);
    }
    auto display = ReadDisplay();
    if (!display) return m_code;
    const FoundUnit& u = m_units[display->index];
    ZoneTable table = display->table;
    std::string error;
    ZonesOptions options;
    options.otherUnit = m_inv.otherUnit;
    ZonesGiven given;
    if (!ApplyZonesDocument(text, m_inv.zonesFile == "-" ? "standard input" : m_inv.zonesFile, u,
                            table, &error, options, &given)) {
      return Usage(error);
    }
    if (!Deliver(u, SetZonesCommand(u, table))) return Emit();
    if (!m_inv.verify) {
      m_results.Add(u, Verdict::kSent);
      return Emit();
    }
    const auto deadline = Clock::now() + m_inv.timeout;
    std::optional<std::vector<Difference>> differences;
    while (Clock::now() < deadline && (!differences || !differences->empty())) {
      ZoneTable read = table;  // a short table leaves what it does not carry
      if (LoadTable(u, read)) differences = ZoneDifferences(u, table, given, read);
      if (!differences || !differences->empty()) Pause(kRecheckPause, deadline);
    }
    Judge(u, differences);
    return Emit();
  }

  int Short(UnitCommand (*build)(const FoundUnit&), const std::string& verb) {
    if (!Scan(true)) return m_code;
    auto chosen = Choose(false);
    if (!chosen) return m_code;
    if (!Confirmed(verb, chosen->size())) return m_code;
    Indices sent;
    for (std::size_t i : *chosen) {
      if (Deliver(m_units[i], build(m_units[i]))) sent.push_back(i);
    }
    if (m_inv.waitBack) {
      WaitBack(sent);
    } else {
      for (std::size_t i : sent) m_results.Add(m_units[i], Verdict::kSent);
    }
    return Emit();
  }

  // A rebooted unit is back when it answers a discovery after one it did
  // not answer, or announces of itself after that: a unit that answers every
  // discovery has not been seen to restart, and is not reported back.
  void WaitBack(const Indices& sent) {
    const auto start = Clock::now();
    const auto deadline = start + m_inv.timeout;
    struct Watch {
      bool missed = false;
      std::optional<double> back;
    };
    std::map<std::size_t, Watch> watch;
    for (std::size_t i : sent) watch[i];
    std::size_t waiting = watch.size();
    while (waiting > 0 && Clock::now() < deadline) {
      std::map<std::size_t, bool> heard;
      const auto roundEnd = std::min(Clock::now() + kBackPollInterval, deadline);
      SendScanDiscovery(Plan(m_inv.wait));
      m_session.Receive(roundEnd, [&](const Received& r) {
        if (r.type != MSG_ANNOUNCE) return false;
        const auto unit = UnitFromAnnounce(r.block, r.source);
        if (!unit) return false;
        for (auto& w : watch) {
          if (w.second.back || !SameIdentity(*unit, m_units[w.first])) continue;
          heard[w.first] = true;
          if (w.second.missed) {
            w.second.back = std::chrono::duration<double>(Clock::now() - start).count();
            --waiting;
          }
        }
        return waiting == 0;
      });
      for (auto& w : watch) {
        if (!heard[w.first]) w.second.missed = true;
      }
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f",
                  std::chrono::duration<double>(m_inv.timeout).count());
    const std::string within = std::string(" within ") + seconds + " s (--timeout)";
    for (const auto& w : watch) {
      const FoundUnit& u = m_units[w.first];
      if (w.second.back) {
        m_results.Add(u, Verdict::kBack).seconds = *w.second.back;
      } else if (w.second.missed) {
        m_results.Add(u, Verdict::kNotBack).reason = "did not announce again" + within;
      } else {
        m_results.Add(u, Verdict::kNotBack).reason =
            "answered throughout, not seen to restart" + within;
      }
    }
  }

  // Watching the fleet: a scan of the units selected (every unit by
  // default), each asked for its status; nothing else is ever sent.
  std::optional<Units> Watched() {
    if (!Scan(false)) return std::nullopt;
    m_scanned = true;
    Indices indices;
    if (m_inv.selection.Empty() && m_inv.selection.exclude.empty()) {
      for (std::size_t i = 0; i < m_units.size(); ++i) indices.push_back(i);
    } else {
      Selection s = m_inv.selection;
      s.all = s.units.empty() && s.match.empty() && !s.model;
      auto chosen = Choose(s, false);
      if (!chosen) return std::nullopt;
      indices = *chosen;
    }
    AskStatus(m_session, m_units, indices, m_inv.timeout, m_progress);
    return Picked(indices);
  }

  // The exposition of one scan; empty when it could not be made (said on
  // standard error).
  std::optional<std::string> Exposition() {
    const auto start = Clock::now();
    m_scanned = false;
    const auto units = Watched();
    if (!units) return std::nullopt;
    ScanFacts facts;
    facts.durationSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    facts.datagramsDropped = m_session.Dropped();
    facts.discoveryRounds = m_discovery.rounds;
    facts.unitsMayBeMissing = m_discovery.unitsMayBeMissing;
    return MetricsText(*units, facts);
  }

  int Exporter() {
    ScrapeCache cache(
        [this] {
          const auto text = Exposition();
          if (!text) {
            return Scraped{false, m_scanned ? "the selection cannot be met\n"
                                            : std::string(kNoNetwork) + "\n"};
          }
          return Scraped{true, *text};
        },
        m_inv.minInterval);
    return ServeMetrics(m_inv.listen, cache, m_console.err);
  }

  int Metrics() {
    const auto exposition = Exposition();
    if (!exposition) return m_code;
    const std::string& text = *exposition;
    if (m_inv.outputFile.empty()) {
      m_console.out << text;
      return kExitDone;
    }
    const std::string fault = WriteFileAtomically(m_inv.outputFile, text);
    if (!fault.empty()) return Message(Printable(fault), kExitUnitFailed);
    return kExitDone;
  }

  int Check() {
    CheckOptions options = m_inv.check;
    if (!m_inv.expectFile.empty()) {
      std::string text, error;
      if (std::string unread = ReadInputFile(m_inv.expectFile, &text); !unread.empty()) {
        return Unknown(unread);
      }
      const std::string source = m_inv.expectFile == "-" ? "standard input" : m_inv.expectFile;
      options.expectUnits = ReadFleetExpectation(text, source, &error);
      if (!options.expectUnits) return Unknown(error);
    }
    const auto units = Watched();
    if (!units) {
      // What went wrong is on standard error already.
      m_console.out << UnknownReport(m_scanned ? "the selection cannot be met" : kNoNetwork).text;
      return kCheckUnknown;
    }
    const CheckReport report = JudgeFleet(*units, options);
    m_console.out << report.text;
    // A monitoring system keeps standard output alone: a fleet that answered
    // short says so there, beside the units it counts as missing.
    if (m_discovery.unitsMayBeMissing) {
      m_console.out << "the system dropped answers for want of room, over " << m_discovery.rounds
                    << " discoveries, the last of them too: units may be missing\n";
    }
    return report.code;
  }

  int Unknown(const std::string& why) {
    m_console.err << "teskctl: " << why << "\n";
    m_console.out << UnknownReport(why).text;
    return kCheckUnknown;
  }

  // --- backup, diff and restore -------------------------------------------

  bool WholeFleet() const { return m_inv.selection.Empty() && m_inv.selection.exclude.empty(); }

  // The units the selectors name, or every unit the scan found.
  std::optional<Indices> RecordUnits() {
    if (WholeFleet()) {
      Indices all;
      for (std::size_t i = 0; i < m_units.size(); ++i) all.push_back(i);
      return all;
    }
    Selection s = m_inv.selection;
    s.all = s.units.empty() && s.match.empty() && !s.model;
    return Choose(s, false);
  }

  // Whether a saved unit that did not answer is one the selectors ask
  // about: under selectors, only a unit named by its MAC.
  bool AsksAbout(const std::string& mac) const {
    if (WholeFleet()) return true;
    for (const std::string& named : m_inv.selection.units) {
      std::string upper;
      for (const char c : named) {
        upper += c == '-' ? ':' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
      if (upper == mac) return true;
    }
    return false;
  }

  using Tables = std::map<std::size_t, ZoneTable>;

  // The zone table of every display among `indices` that sends one.
  Tables AskTables(const Indices& indices) {
    Tables tables;
    std::size_t asked = 0;
    for (std::size_t i : indices) {
      if (!IsZoneDisplay(m_units[i].announce.deviceType)) continue;
      m_progress.Show("zone tables: " + std::to_string(++asked));
      ZoneTable t;
      if (LoadTable(m_units[i], t)) tables[i] = t;
    }
    m_progress.Done();
    return tables;
  }

  SavedUnit Snapshot(std::size_t i, const Tables& tables) const {
    std::optional<SavedZones> zones;
    if (const auto it = tables.find(i); it != tables.end()) {
      zones = SavedZones{UsesLongZoneForm(m_units[i].announce.softwareVersion), it->second};
    }
    return SaveUnit(m_units[i], zones);
  }

  static std::string MissingText(const SavedUnit& u) {
    std::string text;
    for (const std::string& m : u.missing) {
      text += (text.empty() ? "" : ", ") + (m == kMissingZones ? std::string("zone table") : m);
    }
    return text;
  }

  int Backup() {
    if (!Scan(false)) return m_code;
    const auto chosen = RecordUnits();
    if (!chosen) return m_code;
    // An empty record written over the last one would look like a fleet
    // that is gone, when most likely the network is.
    if (chosen->empty())
      return Message("no unit answered the scan; nothing was written", kExitUnitFailed);
    AskStatus(m_session, m_units, *chosen, m_inv.timeout, m_progress);
    const Tables tables = AskTables(*chosen);
    std::map<std::string, int> macs;
    for (std::size_t i : *chosen) ++macs[MacText(m_units[i])];
    FleetBackup backup;
    bool whole = true;
    for (std::size_t i : *chosen) {
      const FoundUnit& u = m_units[i];
      if (macs[MacText(u)] > 1) {
        m_console.err << "teskctl: " << Label(u)
                      << ": left out: another unit announces its MAC, and the document keeps "
                         "one unit per MAC\n";
        whole = false;
        continue;
      }
      SavedUnit s = Snapshot(i, tables);
      if (!s.Complete()) {
        m_console.err << "teskctl: " << Label(u) << ": incomplete: did not answer for its "
                      << MissingText(s) << "\n";
        whole = false;
      }
      backup.units.push_back(std::move(s));
    }
    const std::string text = FleetBackupText(backup);
    if (m_inv.outputFile.empty()) {
      m_console.out << text;
    } else if (const std::string fault = WriteFileAtomically(m_inv.outputFile, text);
               !fault.empty()) {
      return Message(Printable(fault), kExitUnitFailed);
    }
    return whole ? kExitDone : kExitUnitFailed;
  }

  // The backup the command names, read whole before anything is sent.
  bool ReadBackup(FleetBackup* backup) {
    std::string text;
    if (const std::string unread = ReadInputFile(m_inv.backupFile, &text); !unread.empty()) {
      m_code = Usage(unread);
      return false;
    }
    std::string error;
    const std::string name = m_inv.backupFile == "-" ? "standard input" : m_inv.backupFile;
    if (!ReadFleetBackup(text, name, backup, &error)) {
      m_code = Usage(error);
      return false;
    }
    return true;
  }

  static Json UnitJson(const std::string& mac, const std::string& hostName) {
    Json j = Json::object();
    j["mac"] = mac;
    j["hostName"] = hostName;
    return j;
  }

  // As diff(1): 0 when nothing differs, 1 when something does, 2 on
  // trouble (the document, the port or the network).
  int Diff() {
    constexpr int kTrouble = 2;
    FleetBackup backup;
    if (!ReadBackup(&backup)) return kTrouble;
    if (!Scan(false)) return kTrouble;
    const auto chosen = RecordUnits();
    if (!chosen) return m_code;
    AskStatus(m_session, m_units, *chosen, m_inv.timeout, m_progress);
    const Tables tables = AskTables(*chosen);
    std::map<std::string, std::size_t> live;
    for (std::size_t i : *chosen) live[MacText(m_units[i])] = i;

    Json absent = Json::array(), added = Json::array(), incomplete = Json::array(),
         changed = Json::array();
    std::string table;
    std::set<std::string> saved;
    for (const SavedUnit& s : backup.units) {
      const std::string mac = MacOf(s);
      saved.insert(mac);
      const auto it = live.find(mac);
      if (it == live.end()) {
        if (!AsksAbout(mac)) continue;
        table += mac + " " + Printable(s.identityHostName) +
                 ": not answering: in the backup, did not answer the scan\n";
        absent.push_back(UnitJson(mac, s.identityHostName));
        continue;
      }
      const FoundUnit& u = m_units[it->second];
      const SavedUnit now = Snapshot(it->second, tables);
      if (!now.Complete()) {
        table += Label(u) + ": incomplete: did not answer for its " + MissingText(now) + "\n";
        Json j = UnitJson(mac, HostNameText(u));
        j["missing"] = now.missing;
        incomplete.push_back(std::move(j));
      }
      const std::vector<Changed> d = Differences(s, now);
      if (d.empty()) continue;
      Json j = UnitJson(mac, HostNameText(u));
      Json list = Json::array();
      for (const Changed& c : d) {
        table += Label(u) + ": " + Printable(c.field) + ": " + Printable(c.saved) + " \u2192 " +
                 Printable(c.now) + "\n";
        Json e = Json::object();
        e["field"] = c.field;
        e["saved"] = c.saved;
        e["now"] = c.now;
        list.push_back(std::move(e));
      }
      j["differences"] = std::move(list);
      changed.push_back(std::move(j));
    }
    for (std::size_t i : *chosen) {
      const FoundUnit& u = m_units[i];
      if (saved.count(MacText(u))) continue;
      table += Label(u) + ": new: answered, not in the backup\n";
      Json j = UnitJson(MacText(u), HostNameText(u));
      j["address"] = AddressText(u.announce.address);
      added.push_back(std::move(j));
    }
    const bool same = absent.empty() && added.empty() && incomplete.empty() && changed.empty();
    if (m_inv.format == Format::kJson) {
      Json doc = Json::object();
      doc["version"] = 1;
      doc["command"] = "diff";
      doc["same"] = same;
      doc["notAnswering"] = std::move(absent);
      doc["new"] = std::move(added);
      doc["incomplete"] = std::move(incomplete);
      doc["changed"] = std::move(changed);
      m_console.out << doc.dump(2) << "\n";
    } else {
      m_console.out << table;
    }
    return same ? kExitDone : kExitUnitFailed;
  }

  // A unit a restore puts settings back on, and the saved unit it takes
  // them from.
  struct Target {
    std::size_t index;
    const SavedUnit* saved;
    RestorePlan plan;
  };

  static std::string LowerCase(const Bytes& bytes) {
    std::string text;
    for (const std::uint8_t b : bytes) text += static_cast<char>(std::tolower(b));
    return text;
  }

  // What would clash once every plan is carried out: a static address a
  // live unit holds, or one host name on two units.
  std::vector<std::string> Clashes(const std::vector<Target>& targets) const {
    std::map<std::size_t, const Target*> planned;
    for (const Target& t : targets) {
      if (t.plan.network) planned[t.index] = &t;
    }
    auto finalAddress = [&](std::size_t i) {
      const auto it = planned.find(i);
      if (it != planned.end() && it->second->plan.networkChoice.address) {
        return *it->second->plan.networkChoice.address;
      }
      return m_units[i].announce.address;
    };
    auto finalName = [&](std::size_t i) {
      const auto it = planned.find(i);
      const Bytes held(
          m_units[i].announce.hostName.begin(),
          std::find(m_units[i].announce.hostName.begin(), m_units[i].announce.hostName.end(), 0));
      if (it == planned.end()) return LowerCase(held);
      const std::string& name = *it->second->plan.networkChoice.hostName;
      return LowerCase(Bytes(name.begin(), name.end()));
    };
    std::vector<std::string> out;
    for (const auto& p : planned) {
      const std::size_t i = p.first;
      const NetworkChoice& c = p.second->plan.networkChoice;
      const std::string name = finalName(i);
      for (std::size_t other = 0; other < m_units.size(); ++other) {
        if (other == i || SameIdentity(m_units[other], m_units[i])) continue;
        if (c.address && *c.address != 0 && finalAddress(other) == *c.address) {
          out.push_back(Label(m_units[i]) + ": network.address: " + AddressText(*c.address) +
                        " is held by " + Label(m_units[other]));
        }
        if (!name.empty() && finalName(other) == name) {
          out.push_back(Label(m_units[i]) + ": network.hostName: \"" + Printable(*c.hostName) +
                        "\" would be " + Label(m_units[other]) + "'s too");
        }
      }
    }
    return out;
  }

  // The targets: each --as pair, or every saved unit the selectors take
  // that answered. Units that did not answer are reported here.
  std::optional<std::vector<Target>> Targets(const FleetBackup& backup) {
    std::map<std::string, const SavedUnit*> saved;
    for (const SavedUnit& s : backup.units) saved[MacOf(s)] = &s;
    std::map<std::string, std::size_t> live;
    for (std::size_t i = 0; i < m_units.size(); ++i) live[MacText(m_units[i])] = i;
    std::vector<Target> targets;
    if (!m_inv.restoreAs.empty()) {
      for (const auto& as : m_inv.restoreAs) {
        const auto it = live.find(as.second);
        if (it == live.end()) {
          m_code = Message("--as " + as.first + "=" + as.second + ": " + as.second +
                               " did not answer the scan; nothing was sent",
                           kExitUnitFailed);
          return std::nullopt;
        }
        targets.push_back({it->second, saved[as.first], {}});
      }
      return targets;
    }
    const auto chosen = RecordUnits();
    if (!chosen) return std::nullopt;
    std::set<std::size_t> taken(chosen->begin(), chosen->end());
    for (const SavedUnit& s : backup.units) {
      const auto it = live.find(MacOf(s));
      if (it != live.end() && taken.count(it->second)) {
        targets.push_back({it->second, &s, {}});
      } else if (it == live.end() && AsksAbout(MacOf(s))) {
        m_absent.push_back(&s);
      }
    }
    return targets;
  }

  // A unit that did not answer a question when it was backed up is saved
  // without that part, and nothing of it can be put back: a run that passed
  // it over would let the operator take the unit for restored whole.
  void WarnOfWhatTheBackupLacks(const std::vector<Target>& ready, const RestoreSets& sets) {
    for (const Target& t : ready) {
      for (const std::string& part : t.saved->missing) {
        const char* lacks = nullptr;
        if (part == kMissingStatus && sets.ntp) {
          lacks =
              "no NTP servers for it, since the saved unit did not answer for its status: "
              "its servers stay as they are";
        } else if (part == kMissingZones && sets.zones) {
          lacks =
              "no zone table for it, since the saved unit did not send its table: its table "
              "stays as it is";
        }
        if (lacks) {
          m_console.err << "teskctl: warning: " << Label(m_units[t.index]) << ": the backup holds "
                        << lacks << "\n";
        }
      }
    }
  }

  int Restore() {
    FleetBackup backup;
    if (!ReadBackup(&backup)) return m_code;
    for (const auto& as : m_inv.restoreAs) {
      const bool held = std::any_of(backup.units.begin(), backup.units.end(),
                                    [&](const SavedUnit& s) { return MacOf(s) == as.first; });
      if (!held)
        return Usage("--as " + as.first + "=" + as.second + ": the backup holds no unit " +
                     as.first);
    }
    if (!Scan(false)) return m_code;
    auto targets = Targets(backup);
    if (!targets) return m_code;
    Indices indices;
    for (const Target& t : *targets) indices.push_back(t.index);
    AskStatus(m_session, m_units, indices, m_inv.timeout, m_progress);
    const Tables tables = m_inv.onlyZones ? AskTables(indices) : Tables{};

    const RestoreSets sets{m_inv.onlyNetwork, m_inv.onlyNtp, m_inv.onlyZones};
    std::string refusals;
    std::vector<Target> ready;
    for (Target& t : *targets) {
      const FoundUnit& u = m_units[t.index];
      if (sets.ntp && t.saved->ntp && !u.status) {
        m_results.Add(u, Verdict::kNotAnswering).reason = kNtpUnknown;
        continue;
      }
      std::optional<ZoneTable> held;
      if (const auto it = tables.find(t.index); it != tables.end()) held = it->second;
      if (sets.zones && t.saved->zones && IsZoneDisplay(u.announce.deviceType) && !held) {
        m_results.Add(u, Verdict::kNotAnswering).reason = "did not send its zone table";
        continue;
      }
      t.plan = PlanRestore(*t.saved, u, held, sets);
      for (const Refusal& r : t.plan.refusals) {
        refusals += "\n  " + Label(u) + ": " + r.field + ": " + r.reason;
      }
      ready.push_back(std::move(t));
    }
    for (const std::string& clash : Clashes(ready)) refusals += "\n  " + clash;
    if (!refusals.empty()) return Usage("cannot restore; nothing was sent:" + refusals);
    WarnOfWhatTheBackupLacks(ready, sets);
    for (const SavedUnit* s : m_absent) {
      UnitResult& r = m_results.Add(FoundUnit{}, Verdict::kNotAnswering);
      r.mac = MacOf(*s);
      r.hostName = s->identityHostName;
      r.address = AddressText(s->address);
      r.reason = "in the backup, did not answer the scan";
    }

    std::size_t changing = 0;
    for (const Target& t : ready) changing += !t.plan.Empty();
    if (!Confirmed("Restore the settings of", changing)) return m_code;

    // A new address or mode can take a unit out of reach of the rest.
    std::map<std::size_t, std::string> sent;
    auto deliver = [&](const Target& t, const UnitCommand& command, const char* set) {
      if (Deliver(m_units[t.index], command)) {
        std::string& list = sent[t.index];
        list += (list.empty() ? "" : ", ") + std::string(set);
      }
    };
    for (const Target& t : ready) {
      if (t.plan.zones) deliver(t, SetZonesCommand(m_units[t.index], *t.plan.zones), "zones");
      if (t.plan.ntp) deliver(t, SetNtpCommand(m_units[t.index], *t.plan.ntp), "ntp");
    }
    for (const Target& t : ready) {
      if (t.plan.network) {
        deliver(t, SetNetworkCommand(m_units[t.index], *t.plan.network), "network");
      }
    }
    for (const Target& t : ready) {
      if (t.plan.Empty()) {
        m_results.Add(m_units[t.index], Verdict::kApplied).reason =
            "holds the saved settings already";
      }
    }
    if (m_inv.verify) {
      VerifyRestore(ready, sent);
    } else {
      for (const auto& s : sent) m_results.Add(m_units[s.first], Verdict::kSent).reason = s.second;
    }
    return Emit();
  }

  // Reads back each set sent: the zone table and the status are asked
  // again, and the network settings are found in a new scan by MAC and
  // identifier, at whatever address the unit now answers from.
  void VerifyRestore(const std::vector<Target>& ready,
                     const std::map<std::size_t, std::string>& sent) {
    ReadBacks state;
    for (const auto& s : sent) state[s.first] = std::vector<Difference>{};
    auto note = [&](std::size_t i, const std::optional<std::vector<Difference>>& d) {
      auto& s = state[i];
      if (!s) return;
      if (!d) {
        s = std::nullopt;
      } else {
        s->insert(s->end(), d->begin(), d->end());
      }
    };
    // The network settings went last, and may have moved a unit: it is found
    // again by identity first, and taken as it answers now, so that its other
    // sets are read back there, not at the address it left.
    std::map<std::size_t, std::optional<std::vector<Difference>>> network;
    for (const Target& t : ready) {
      if (t.plan.network && sent.count(t.index)) network[t.index] = std::nullopt;
    }
    const auto foundBy = Clock::now() + std::max(m_inv.wait, m_inv.timeout);
    while (!network.empty() && Clock::now() < foundBy) {
      const bool done = std::all_of(network.begin(), network.end(),
                                    [](const auto& n) { return n.second && n.second->empty(); });
      if (done) break;
      ScanPlan plan =
          Plan(std::chrono::duration_cast<std::chrono::milliseconds>(foundBy - Clock::now()));
      std::set<std::size_t> heard;
      plan.enough = [&](const FoundUnit& a) {
        for (const auto& n : network) {
          if (SameIdentity(a, m_units[n.first])) heard.insert(n.first);
        }
        return heard.size() == network.size();
      };
      const ScanResult after = ctl::Scan(m_session, plan, m_progress);
      for (const Target& t : ready) {
        if (!network.count(t.index)) continue;
        for (const FoundUnit& a : after.units) {
          if (SameIdentity(a, m_units[t.index])) {
            network[t.index] = NetworkDifferences(a, t.plan.networkChoice);
            m_units[t.index] = a;
          }
        }
      }
      Pause(kRecheckPause, foundBy);
    }
    for (const Target& t : ready) {
      if (!sent.count(t.index)) continue;
      const FoundUnit& u = m_units[t.index];
      const auto deadline = Clock::now() + m_inv.timeout;
      if (t.plan.zones) {
        ZonesGiven given;
        const bool longForm = UsesLongZoneForm(u.announce.softwareVersion);
        given.pageCount = given.holdTime = CarriesPageSettings(longForm);
        for (std::size_t j = 0; j < ZoneCountOf(longForm); ++j) {
          given.location[j] = given.flags[j] = given.legend[j] = true;
        }
        std::optional<std::vector<Difference>> d;
        while (Clock::now() < deadline && (!d || !d->empty())) {
          ZoneTable read = *t.plan.zones;
          if (LoadTable(u, read)) d = ZoneDifferences(u, *t.plan.zones, given, read);
          if (!d || !d->empty()) Pause(kRecheckPause, deadline);
        }
        note(t.index, d);
      }
      if (t.plan.ntp) {
        std::optional<std::vector<Difference>> d;
        while (Clock::now() < deadline && (!d || !d->empty())) {
          m_units[t.index].status.reset();
          const auto left =
              std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
          AskStatus(m_session, m_units, {t.index}, left, m_progress);
          if (m_units[t.index].status)
            d = NtpDifferences(*m_units[t.index].status, t.plan.ntpChoice);
          if (!d || !d->empty()) Pause(kRecheckPause, deadline);
        }
        note(t.index, d);
      }
    }
    for (const auto& n : network) note(n.first, n.second);
    for (const auto& s : state) Judge(m_units[s.first], s.second);
  }

  std::vector<const SavedUnit*> m_absent;  // restore: saved units that did not answer

  const Invocation& m_inv;
  Console& m_console;
  Session& m_session;
  Progress m_progress;
  Units m_units;
  Results m_results;
  int m_code = kExitDone;
  bool m_scanned = false;      // the discovery left
  DiscoveryFacts m_discovery;  // the last scan's
};

}  // namespace

int Run(const Invocation& invocation, Console& console) {
  // Nothing was sent: a check says UNKNOWN, anything else is refused.
  const auto cannot = [&](const std::string& said, const std::string& why) {
    console.err << said << "\n";
    if (invocation.command != Command::kCheck) return kExitUsage;
    console.out << UnknownReport(why).text;
    return kCheckUnknown;
  };
  const SocketLibraryInUse sockets;
  if (!sockets.Started()) {
    const std::string why = "cannot start the system's socket library (Windows Sockets 2.2)";
    return cannot("teskctl: " + why, why);
  }
  Session::OpenError error = Session::OpenError::kNone;
  std::string detail;
  auto session = Session::Open(&error, &detail);
  if (!session) {
    if (error == Session::OpenError::kPortInUse) return cannot(kPortInUse, "port 11110 is in use");
    const std::string why = "cannot open port 11110: " + detail;
    return cannot("teskctl: " + why, why);
  }
  return RunOn(invocation, console, *session);
}

int RunOn(const Invocation& invocation, Console& console, Session& session) {
  Runner runner(invocation, console, session);
  return runner.Execute();
}

}  // namespace tesk::ctl
