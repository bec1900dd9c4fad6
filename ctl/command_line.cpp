// SPDX-License-Identifier: MIT

#include "ctl/command_line.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <sstream>

#include "protocol/messages.h"
#include "units/address.h"

namespace tesk::ctl {
namespace {

constexpr double kMaxSeconds = 3600;

struct Raw {
  double wait = 2.0;
  double timeout = 1.0;
  std::vector<std::string> to;
  std::string format;  // empty: the subcommand's first format
  std::string model;
  std::vector<std::string> servers;
  std::optional<std::string> hostName;
  std::optional<std::string> ip, mask, gateway;
  bool dhcp = false, fullDhcp = false, staticMode = false;
  std::string zonesUnit;
};

class Fault {
 public:
  explicit Fault(std::string message) : message(std::move(message)) {}
  std::string message;
};

std::uint32_t Address(const std::string& option, const std::string& text) {
  if (!IsWellFormedAddress(wxString::FromUTF8(text))) {
    throw Fault(option + " \"" + text + "\": not an IPv4 address (four numbers from 0 to 255)");
  }
  return ParseAddress(wxString::FromUTF8(text));
}

std::chrono::milliseconds Milliseconds(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
}

// --server N=ADDRESS or N=off.
void AddServer(NtpChoice& choice, const std::string& text) {
  const std::size_t eq = text.find('=');
  const std::string n = text.substr(0, eq);
  if (eq == std::string::npos || n.size() != 1 || n[0] < '1' ||
      n[0] > static_cast<char>('0' + set_ntp::kEntryCount)) {
    throw Fault("--server \"" + text + "\": expected N=ADDRESS or N=off, N from 1 to " +
                std::to_string(set_ntp::kEntryCount));
  }
  const std::size_t k = static_cast<std::size_t>(n[0] - '1');
  if (choice[k]) throw Fault("--server \"" + text + "\": server " + n + " is given twice");
  const std::string value = text.substr(eq + 1);
  ServerChoice server;
  if (value == "off") {
    server.off = true;
  } else {
    server.address = Address("--server " + n, value);
  }
  choice[k] = server;
}

void CheckHostName(const std::string& name) {
  for (unsigned char c : name) {
    if (c >= 0x80) {
      throw Fault("--hostname \"" + name + "\": only ASCII characters can be sent");
    }
  }
  if (name.size() > set_network::kHostNameSize) {
    throw Fault("--hostname \"" + name + "\": " + std::to_string(name.size()) +
                " characters, the unit's field holds " +
                std::to_string(set_network::kHostNameSize));
  }
}

void AddSelectors(CLI::App* sub, Invocation& inv, Raw& raw, bool units) {
  if (units) {
    sub->add_option("UNIT", inv.selection.units,
                    "a unit by MAC (00:1A:2B:3C:4D:5E), host name or IPv4 address");
  }
  sub->add_flag("--all", inv.selection.all, "every unit the scan finds");
  sub->add_option("--match", inv.selection.match, "units whose host name matches a shell pattern")
      ->type_name("GLOB");
  sub->add_option("--exclude", inv.selection.exclude,
                  "leave out units whose host name matches a shell pattern (repeatable)")
      ->type_name("GLOB");
  sub->add_option("--model", raw.model, "units of one model class")
      ->check(CLI::IsMember({"master", "digital", "zones"}))
      ->type_name("master|digital|zones");
}

void AddScanOptions(CLI::App* sub, Raw& raw) {
  sub->add_option("--wait", raw.wait, "seconds to collect announces (default 2)")
      ->check(CLI::Range(0.0, kMaxSeconds))
      ->type_name("SECONDS");
  sub->add_option("--timeout", raw.timeout, "seconds a unit has to answer a question (default 1)")
      ->check(CLI::Range(0.0, kMaxSeconds))
      ->type_name("SECONDS");
  sub->add_option("--to", raw.to,
                  "send the discovery to this address instead of the broadcast (repeatable)")
      ->type_name("ADDRESS");
}

void AddFormat(CLI::App* sub, Raw& raw, std::initializer_list<const char*> formats) {
  std::vector<std::string> names(formats.begin(), formats.end());
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : "|") + n;
  sub->add_option("--format", raw.format, "output format (default " + names.front() + ")")
      ->check(CLI::IsMember(names))
      ->type_name(list);
}

void AddSending(CLI::App* sub, Invocation& inv, bool confirm, bool verify) {
  sub->add_flag("--dry-run", inv.dryRun, "print each datagram that would be sent, send nothing");
  if (confirm) sub->add_flag("--yes", inv.yes, "act on more than one unit without asking");
  if (verify) {
    sub->add_flag("--verify", inv.verify, "read each unit back and report applied or not");
  }
}

void Finish(Invocation& inv, const Raw& raw) {
  inv.wait = Milliseconds(raw.wait);
  inv.timeout = Milliseconds(raw.timeout);
  for (const std::string& t : raw.to) inv.targets.push_back(Address("--to", t));
  const std::string format = !raw.format.empty()                 ? raw.format
                             : inv.command == Command::kZonesGet ? "json"
                                                                 : "table";
  inv.format = format == "json" ? Format::kJson : format == "csv" ? Format::kCsv : Format::kTable;
  if (!raw.model.empty()) inv.selection.model = ModelClassFromName(raw.model);
  if (!raw.zonesUnit.empty()) inv.selection.units = {raw.zonesUnit};

  if (inv.waitBack && inv.dryRun) {
    throw Fault("--wait-back waits for units that were rebooted; a dry run reboots none");
  }
  const std::string selectionFault = CheckSelection(inv.selection);
  if (!selectionFault.empty()) throw Fault(selectionFault);
  if (inv.command != Command::kScan && inv.selection.Empty()) {
    throw Fault(
        "name a unit (MAC, host name or address), or select with --all, --match or --model");
  }

  if (inv.command == Command::kSetNetwork) {
    NetworkChoice& n = inv.network;
    if (raw.hostName) {
      CheckHostName(*raw.hostName);
      n.hostName = raw.hostName;
    }
    if (raw.dhcp) n.ipMode = 1;
    if (raw.fullDhcp) n.ipMode = 2;
    if (raw.staticMode) n.ipMode = 0;
    if ((raw.ip || raw.mask || raw.gateway) && !raw.staticMode) {
      throw Fault("--ip, --mask and --gateway are static settings; give --static with them");
    }
    if (raw.ip) n.address = Address("--ip", *raw.ip);
    if (raw.mask) n.subnet = Address("--mask", *raw.mask);
    if (raw.gateway) n.gateway = Address("--gateway", *raw.gateway);
    if (!n.hostName && !n.ipMode) {
      throw Fault("nothing to set: give --hostname, --dhcp, --full-dhcp or --static");
    }
  }
  if (inv.command == Command::kSetNtp) {
    if (raw.servers.empty()) throw Fault("nothing to set: give --server N=ADDRESS or N=off");
    for (const std::string& s : raw.servers) AddServer(inv.ntp, s);
  }
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine result;
  Invocation inv;
  Raw raw;

  CLI::App app{
      "teskctl: find clock units on the network, show them and change their settings.\n"
      "Exit codes: 0 all done, 1 some unit failed or did not answer, 2 usage or input error "
      "(nothing sent)."};
  app.name("teskctl");
  app.require_subcommand(1);

  CLI::App* scan = app.add_subcommand("scan", "list every unit that answers the discovery");
  AddScanOptions(scan, raw);
  AddFormat(scan, raw, {"table", "json", "csv"});
  scan->add_flag("--status", inv.status, "also ask each unit for its status");
  AddSelectors(scan, inv, raw, false);

  CLI::App* show = app.add_subcommand("show", "one unit's announce and status");
  AddSelectors(show, inv, raw, true);
  AddScanOptions(show, raw);
  AddFormat(show, raw, {"table", "json", "csv"});

  CLI::App* net = app.add_subcommand("set-network", "change host name, IP mode and addresses");
  AddSelectors(net, inv, raw, true);
  AddScanOptions(net, raw);
  net->add_option("--hostname", raw.hostName, "the new host name (ASCII, up to 32)")
      ->type_name("NAME");
  CLI::Option* dhcp = net->add_flag("--dhcp", raw.dhcp, "take the address from DHCP");
  CLI::Option* full =
      net->add_flag("--full-dhcp", raw.fullDhcp, "take address and NTP servers from DHCP");
  CLI::Option* stat = net->add_flag("--static", raw.staticMode, "use a static address");
  dhcp->excludes(full)->excludes(stat);
  full->excludes(stat);
  net->add_option("--ip", raw.ip, "static address")->type_name("ADDRESS");
  net->add_option("--mask", raw.mask, "static subnet mask")->type_name("ADDRESS");
  net->add_option("--gateway", raw.gateway, "static gateway")->type_name("ADDRESS");
  AddSending(net, inv, true, true);
  AddFormat(net, raw, {"table", "json"});

  CLI::App* ntp = app.add_subcommand("set-ntp", "change the four NTP servers");
  AddSelectors(ntp, inv, raw, true);
  AddScanOptions(ntp, raw);
  ntp->add_option("--server", raw.servers, "server N (1-4): an address, or off (repeatable)")
      ->type_name("N=ADDRESS|off");
  AddSending(ntp, inv, false, true);
  AddFormat(ntp, raw, {"table", "json"});

  CLI::App* zones = app.add_subcommand("zones", "a time zone display's zone table");
  zones->require_subcommand(1);
  CLI::App* zget = zones->add_subcommand("get", "print the zone table as a JSON document");
  zget->add_option("UNIT", raw.zonesUnit, "the display: MAC, host name or address")->required();
  AddScanOptions(zget, raw);
  AddFormat(zget, raw, {"json"});
  CLI::App* zset = zones->add_subcommand("set", "send the zone table a JSON document holds");
  zset->add_option("UNIT", raw.zonesUnit, "the display: MAC, host name or address")->required();
  zset->add_option("FILE", inv.zonesFile, "the document (- for standard input)")->required();
  AddScanOptions(zset, raw);
  AddSending(zset, inv, false, true);
  AddFormat(zset, raw, {"table", "json"});
  zset->add_flag("--other-unit", inv.otherUnit,
                 "the document may be another display's: copy its pages to this one");

  CLI::App* reboot = app.add_subcommand("reboot", "restart units");
  AddSelectors(reboot, inv, raw, true);
  AddScanOptions(reboot, raw);
  AddSending(reboot, inv, true, false);
  AddFormat(reboot, raw, {"table", "json"});
  reboot->add_flag(
      "--wait-back", inv.waitBack,
      "wait until each unit announces again, at most --timeout seconds, and say how long it took");

  CLI::App* fw = app.add_subcommand("firmware-mode", "put units into firmware-update mode");
  AddSelectors(fw, inv, raw, true);
  AddScanOptions(fw, raw);
  AddSending(fw, inv, true, false);
  AddFormat(fw, raw, {"table", "json"});

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::ostringstream out, err;
    const int code = app.exit(e, out, err);
    result.out = out.str();
    result.err = err.str();
    result.exitCode = code == 0 ? kExitDone : kExitUsage;
    return result;
  }

  if (scan->parsed()) inv.command = Command::kScan;
  if (show->parsed()) inv.command = Command::kShow;
  if (net->parsed()) inv.command = Command::kSetNetwork;
  if (ntp->parsed()) inv.command = Command::kSetNtp;
  if (zget->parsed()) inv.command = Command::kZonesGet;
  if (zset->parsed()) inv.command = Command::kZonesSet;
  if (reboot->parsed()) inv.command = Command::kReboot;
  if (fw->parsed()) inv.command = Command::kFirmwareMode;
  try {
    Finish(inv, raw);
  } catch (const Fault& f) {
    result.err = "teskctl: " + f.message + "\n";
    result.exitCode = kExitUsage;
    return result;
  }
  result.invocation = std::move(inv);
  return result;
}

}  // namespace tesk::ctl
