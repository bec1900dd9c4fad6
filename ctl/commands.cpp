// SPDX-License-Identifier: MIT

#include "ctl/commands.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

#include "ctl/csv_format.h"
#include "ctl/dry_run.h"
#include "ctl/input_file.h"
#include "ctl/json_format.h"
#include "ctl/outgoing.h"
#include "ctl/queries.h"
#include "ctl/table_format.h"
#include "ctl/zones_document.h"
#include "protocol/announce.h"
#include "protocol/messages.h"

namespace tesk::ctl {
namespace {

const char kPortInUse[] = "port 11110 is in use, is Tesk running?";

using Units = std::vector<FoundUnit>;
using Indices = std::vector<std::size_t>;

// The window's messages span lines; a report line must not.
std::string OneLine(std::string text) {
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

std::string Label(const FoundUnit& u) { return MacText(u) + " " + HostNameText(u); }

class Runner {
 public:
  Runner(const Invocation& inv, Console& console, Session& session)
      : m_inv(inv), m_console(console), m_session(session), m_progress(Progress::StandardError()) {}

  int Execute() {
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
        return Short(&RebootCommand, "Reboot", "reboot");
      case Command::kFirmwareMode:
        return Short(&FirmwareModeCommand, "Put into firmware-update mode", "firmware-mode");
    }
    return kExitUsage;
  }

 private:
  ScanPlan Plan(std::chrono::milliseconds wait) const {
    ScanPlan p;
    p.wait = wait;
    p.targets = m_inv.targets;
    return p;
  }

  void Scan() { m_units = ctl::Scan(m_session, Plan(m_inv.wait), m_progress); }

  int Usage(const std::string& message) {
    m_console.err << "teskctl: " << message << "\n";
    return kExitUsage;
  }

  std::optional<Indices> Choose(bool exactlyOne) {
    Selected s = Select(m_units, m_inv.selection, exactlyOne);
    if (!s.error.empty()) {
      Usage(s.error);
      return std::nullopt;
    }
    return s.indices;
  }

  // Commands on more than one unit that can take it off the network or out
  // of service go ahead only with --yes or the operator's word.
  bool Confirmed(const std::string& what, std::size_t count) {
    if (count <= 1 || m_inv.yes || m_inv.dryRun) return true;
    const std::string question = what + " " + std::to_string(count) + " units?";
    const std::optional<bool> answer = m_console.ask ? m_console.ask(question) : std::nullopt;
    if (!answer) {
      Usage(what + " of " + std::to_string(count) + " units needs --yes; nothing was sent");
      return false;
    }
    if (!*answer) m_console.err << "teskctl: nothing was sent\n";
    return *answer;
  }

  // Sends a command, or under --dry-run prints the datagrams it would send.
  void Deliver(const FoundUnit& unit, const UnitCommand& command) {
    if (!m_inv.dryRun) {
      Send(command);
      return;
    }
    for (const Captured& d : CaptureSends([&] { Send(command); })) {
      m_console.out << Label(unit) << ": would send " << DescribeDatagram(d) << "\n";
    }
  }

  void Report(const FoundUnit& unit, const std::string& outcome) {
    m_console.out << Label(unit) << ": " << outcome << "\n";
  }

  void PrintUnits(const Units& units, bool withStatus) {
    switch (m_inv.format) {
      case Format::kJson:
        m_console.out << UnitsDocument(units, withStatus).dump(2) << "\n";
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
    Scan();
    Indices indices;
    if (m_inv.selection.Empty()) {
      for (std::size_t i = 0; i < m_units.size(); ++i) indices.push_back(i);
    } else {
      auto chosen = Choose(false);
      if (!chosen) return kExitUsage;
      indices = *chosen;
    }
    if (m_inv.status) AskStatus(m_session, m_units, indices, m_inv.timeout, m_progress);
    PrintUnits(Picked(indices), m_inv.status);
    if (!m_inv.status) return kExitDone;
    for (std::size_t i : indices) {
      if (!m_units[i].status) return kExitUnitFailed;
    }
    return kExitDone;
  }

  int ShowCommand() {
    Scan();
    auto chosen = Choose(true);
    if (!chosen) return kExitUsage;
    AskStatus(m_session, m_units, *chosen, m_inv.timeout, m_progress);
    PrintUnits(Picked(*chosen), true);
    return m_units[chosen->front()].status ? kExitDone : kExitUnitFailed;
  }

  int SetNetwork() {
    Scan();
    auto chosen = Choose(false);
    if (!chosen) return kExitUsage;
    if (chosen->size() > 1 && m_inv.network.address) {
      return Usage("--ip would give " + std::to_string(chosen->size()) +
                   " units one address; name one unit");
    }
    std::vector<NetworkSettings> settings;
    std::string faults;
    for (std::size_t i : *chosen) {
      std::string error;
      settings.push_back(ChosenNetwork(m_units[i], m_inv.network, &error));
      if (!error.empty()) faults += "\n  " + Label(m_units[i]) + ": " + error;
    }
    if (!faults.empty()) return Usage("cannot change the network settings of" + faults);
    if (!Confirmed("Change the network settings of", chosen->size())) return kExitUsage;

    for (std::size_t n = 0; n < chosen->size(); ++n) {
      const FoundUnit& u = m_units[(*chosen)[n]];
      Deliver(u, SetNetworkCommand(u, settings[n]));
    }
    if (m_inv.dryRun) return kExitDone;
    if (!m_inv.verify) {
      for (std::size_t i : *chosen) Report(m_units[i], "sent");
      return kExitDone;
    }
    return VerifyNetwork(*chosen, settings);
  }

  // The announce holds everything a set-network changes, so a new scan
  // reads it back; a unit now at a static address it was given answers
  // from there.
  int VerifyNetwork(const Indices& chosen, const std::vector<NetworkSettings>& settings) {
    const Units after = ctl::Scan(m_session, Plan(std::max(m_inv.wait, m_inv.timeout)), m_progress);
    std::map<std::array<std::uint8_t, announce::kMacSize>, const FoundUnit*> byMac;
    for (const FoundUnit& a : after) byMac[a.announce.mac] = &a;
    int code = kExitDone;
    for (std::size_t n = 0; n < chosen.size(); ++n) {
      const FoundUnit& before = m_units[chosen[n]];
      const auto it = byMac.find(before.announce.mac);
      if (it == byMac.end()) {
        Report(before, "not answering");
        code = kExitUnitFailed;
        continue;
      }
      const std::string differences = NetworkDifferences(*it->second, settings[n]);
      Report(before, differences.empty() ? "applied" : "not applied: " + differences);
      if (!differences.empty()) code = kExitUnitFailed;
    }
    return code;
  }

  static std::string NetworkDifferences(const FoundUnit& now, const NetworkSettings& sent) {
    std::string d;
    const UnitCommand command = SetNetworkCommand(now, sent);
    const std::uint8_t* name = &command.bytes[set_network::kHostName];
    const auto& held = now.announce.hostName;
    for (std::size_t i = 0; i < set_network::kHostNameSize; ++i) {
      if (name[i] != held[i]) {
        d += "host name is \"" + HostNameText(now) + "\"; ";
        break;
      }
      if (name[i] == 0) break;
    }
    // Units whose software is older than the IP mode report do not say.
    const bool modeReported = now.announce.softwareVersion >= announce::kIpModeReportedVersion;
    const auto fullDhcp = [](std::int32_t m) { return m == 2 || m == 3; };
    if (sent.ipMode >= 0 && modeReported && now.announce.ipMode != sent.ipMode &&
        !(fullDhcp(sent.ipMode) && fullDhcp(now.announce.ipMode))) {
      d += "IP mode is " + std::to_string(now.announce.ipMode) + "; ";
    }
    if (sent.ipMode == 0) {
      if (now.announce.address != sent.address)
        d += "address is " + AddressText(now.announce.address) + "; ";
      if (now.announce.subnet != sent.subnet)
        d += "subnet is " + AddressText(now.announce.subnet) + "; ";
      if (now.announce.gateway != sent.gateway)
        d += "gateway is " + AddressText(now.announce.gateway) + "; ";
    }
    if (d.size() >= 2) d.resize(d.size() - 2);
    return d;
  }

  int SetNtp() {
    Scan();
    auto chosen = Choose(false);
    if (!chosen) return kExitUsage;
    // The servers not given are kept from what each unit reports now.
    AskStatus(m_session, m_units, *chosen, m_inv.timeout, m_progress);
    int code = kExitDone;
    Indices sent;
    std::map<std::size_t, NtpServerSettings> chosenServers;
    for (std::size_t i : *chosen) {
      std::string refusal;
      const auto servers = ChosenNtp(m_units[i], m_inv.ntp, &refusal);
      if (!servers) {
        const bool silent = !m_units[i].status;
        Report(m_units[i],
               std::string(silent ? "not answering: " : "refused: ") + OneLine(refusal));
        code = kExitUnitFailed;
        continue;
      }
      Deliver(m_units[i], SetNtpCommand(m_units[i], *servers));
      chosenServers[i] = *servers;
      sent.push_back(i);
    }
    if (m_inv.dryRun || sent.empty()) return code;
    if (!m_inv.verify) {
      for (std::size_t i : sent) Report(m_units[i], "sent");
      return code;
    }
    for (std::size_t i : sent) {
      m_units[i].status.reset();
    }
    AskStatus(m_session, m_units, sent, m_inv.timeout, m_progress);
    for (std::size_t i : sent) {
      const std::string d = NtpDifferences(m_units[i], chosenServers[i]);
      Report(m_units[i], d.empty() ? "applied" : d);
      if (!d.empty()) code = kExitUnitFailed;
    }
    return code;
  }

  static std::string NtpDifferences(const FoundUnit& u, const NtpServerSettings& sent) {
    if (!u.status) return "not answering";
    std::string d;
    for (std::size_t k = 0; k < sent.size(); ++k) {
      const NtpServerInfo& held = u.status->servers[k];
      const bool on = sent[k].enabled != 0;
      const std::string n = "server " + std::to_string(k + 1);
      if ((held.enabled != 0) != on) {
        d += n + " is " + (held.enabled ? "on" : "off") + "; ";
      } else if (on && held.address != sent[k].address) {
        d += n + " is " + AddressText(held.address) + "; ";
      }
    }
    if (d.empty()) return d;
    d.resize(d.size() - 2);
    return "not applied: " + d;
  }

  // The display, its current table, and the table loaded from it.
  struct Display {
    std::size_t index;
    ZoneTable table;
  };

  std::optional<Display> ReadDisplay(int* code) {
    Scan();
    auto chosen = Choose(true);
    if (!chosen) {
      *code = kExitUsage;
      return std::nullopt;
    }
    const FoundUnit& u = m_units[chosen->front()];
    const std::string refusal = ZoneRefusal(u);
    if (!refusal.empty()) {
      *code = Usage(Label(u) + ": " + OneLine(refusal));
      return std::nullopt;
    }
    Display d{chosen->front(), ZoneTable{}};
    if (!LoadTable(u, d.table)) {
      Report(u, "not answering");
      *code = kExitUnitFailed;
      return std::nullopt;
    }
    return d;
  }

  bool LoadTable(const FoundUnit& u, ZoneTable& table) {
    const auto index = static_cast<std::size_t>(&u - m_units.data());
    const auto block = AskZoneTable(m_session, m_units, index, m_inv.timeout);
    if (!block) return false;
    return UsesLongZoneForm(u.announce.softwareVersion)
               ? table.LoadLong(block->data(), block->size())
               : table.LoadShort(block->data(), block->size());
  }

  int ZonesGet() {
    int code = kExitDone;
    const auto display = ReadDisplay(&code);
    if (!display) return code;
    m_console.out << ZonesDocument(m_units[display->index], display->table).dump(2) << "\n";
    return kExitDone;
  }

  int ZonesSet() {
    std::string text;
    if (const std::string unread = ReadInputFile(m_inv.zonesFile, &text); !unread.empty()) {
      return Usage(unread);
    }
    int code = kExitDone;
    auto display = ReadDisplay(&code);
    if (!display) return code;
    const FoundUnit& u = m_units[display->index];
    ZoneTable table = display->table;
    std::string error;
    if (!ApplyZonesDocument(text, m_inv.zonesFile == "-" ? "standard input" : m_inv.zonesFile, u,
                            table, &error)) {
      return Usage(error);
    }
    Deliver(u, SetZonesCommand(u, table));
    if (m_inv.dryRun) return kExitDone;
    if (!m_inv.verify) {
      Report(u, "sent");
      return kExitDone;
    }
    ZoneTable read = table;  // a short table leaves what it does not carry
    if (!LoadTable(u, read)) {
      Report(u, "not answering");
      return kExitUnitFailed;
    }
    const std::string d = ZoneDifferences(u, table, read);
    Report(u, d.empty() ? "applied" : "not applied: " + OneLine(d));
    return d.empty() ? kExitDone : kExitUnitFailed;
  }

  int Short(UnitCommand (*build)(const FoundUnit&), const std::string& verb, const char* what) {
    Scan();
    auto chosen = Choose(false);
    if (!chosen) return kExitUsage;
    if (!Confirmed(verb, chosen->size())) return kExitUsage;
    for (std::size_t i : *chosen) {
      Deliver(m_units[i], build(m_units[i]));
      if (!m_inv.dryRun) Report(m_units[i], std::string(what) + " sent");
    }
    return kExitDone;
  }

  const Invocation& m_inv;
  Console& m_console;
  Session& m_session;
  Progress m_progress;
  Units m_units;
};

}  // namespace

int Run(const Invocation& invocation, Console& console) {
  Session::OpenError error = Session::OpenError::kNone;
  std::string detail;
  auto session = Session::Open(&error, &detail);
  if (!session) {
    if (error == Session::OpenError::kPortInUse) {
      console.err << kPortInUse << "\n";
    } else {
      console.err << "teskctl: cannot open port 11110: " << detail << "\n";
    }
    return kExitUsage;
  }
  Runner runner(invocation, console, *session);
  return runner.Execute();
}

}  // namespace tesk::ctl
