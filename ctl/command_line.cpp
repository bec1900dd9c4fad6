// SPDX-License-Identifier: MIT

#include "ctl/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "ctl/check_rules.h"
#include "ctl/printable.h"
#include "protocol/messages.h"
#include "units/address.h"

#ifndef TESK_VERSION
#error "the build passes the project's version as TESK_VERSION"
#endif

namespace tesk::ctl {
namespace {

// The upper limit for --wait, --timeout and --min-interval alike. It also keeps the conversion to
// whole milliseconds far inside the range of the integer type.
constexpr double kMaxSeconds = 3600;

// What the parser writes before any checking. Finish, FinishRecord and FinishWatching turn it into
// the Invocation. The optional fields tell an option that was not given from one that was, so that
// a default already in the Invocation stays in place.
struct Raw {
  // As typed, so that every value is checked here and refused in
  // teskctl's own words rather than the parser's.
  std::string wait = "2";
  std::string timeout = "1";
  std::string maxUnits = "10000";
  std::vector<std::string> to;
  std::string format;                // empty: the subcommand's first format
  std::vector<std::string> formats;  // those the subcommand run offers; the first its default
  std::string model;
  std::vector<std::string> servers;
  std::optional<std::string> hostName;
  std::optional<std::string> ip, mask, gateway;
  bool dhcp = false, fullDhcp = false, staticMode = false;
  std::string zonesUnit;
  bool quiet = false;
  // metrics and check
  std::optional<std::string> expect, warning, critical;
  std::vector<std::string> syncSources;
  std::optional<std::string> listen, minInterval;
  std::string only;             // restore --only
  std::vector<std::string> as;  // restore --as
};

// Thrown by the value checks below and caught in CommandLine::Parse, which adds the "teskctl: "
// lead and escapes the message. It does not derive from std::exception, so a handler for that type
// would not catch it. Messages can therefore quote the user's text as typed.
class Fault {
 public:
  explicit Fault(std::string message) : message(std::move(message)) {}
  std::string message;
};

// The form is checked before the conversion so that a refusal can name the option and quote the
// text. `option` is only used in that message, which is why AddServer can pass "--server 2".
std::uint32_t Address(const std::string& option, const std::string& text) {
  if (!IsWellFormedAddress(wxString::FromUTF8(text))) {
    throw Fault(option + " \"" + text + "\": not an IPv4 address (four numbers from 0 to 255)");
  }
  return ParseAddress(wxString::FromUTF8(text));
}

// A number of seconds from 0 to kMaxSeconds. NaN fails every comparison
// and would pass the range test, so it is refused as not finite first;
// infinities go with it, and an overflow (1e999) is refused by the reader.
std::chrono::milliseconds Seconds(const std::string& option, const std::string& text) {
  double seconds = 0;
  const char* end = text.data() + text.size();
  const auto [stop, fault] = std::from_chars(text.data(), end, seconds);
  if (text.empty() || fault != std::errc() || stop != end || !std::isfinite(seconds) ||
      seconds < 0 || seconds > kMaxSeconds) {
    throw Fault(option + " \"" + text + "\": expected seconds from 0 to " +
                std::to_string(static_cast<int>(kMaxSeconds)));
  }
  // Rounds to the nearest millisecond: "1.5" becomes 1500 and "0.0004" becomes 0.
  return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
}

// The most units a scan keeps: a whole number from 1 to kMaxUnitsLimit.
std::size_t UnitCount(const std::string& option, const std::string& text) {
  unsigned long long count = 0;
  const char* end = text.data() + text.size();
  // Reading into an unsigned type refuses a minus sign, so "-1" is a fault rather than a huge
  // count. A number too large for the type comes back as a fault too.
  const auto [stop, fault] = std::from_chars(text.data(), end, count);
  if (text.empty() || fault != std::errc() || stop != end || count < 1 || count > kMaxUnitsLimit) {
    throw Fault(option + " \"" + text + "\": expected a number of units from 1 to " +
                std::to_string(kMaxUnitsLimit));
  }
  return static_cast<std::size_t>(count);
}

// --server N=ADDRESS or N=off.
void AddServer(NtpChoice& choice, const std::string& text) {
  const std::size_t eq = text.find('=');
  // Without '=' the position is npos and this takes the whole text; the test that follows refuses
  // that case before `n` is used.
  const std::string n = text.substr(0, eq);
  // The length is tested before n[0] is read, so an empty number as in "=off" is refused without
  // touching it. Servers are told apart by a single digit, which holds only while kEntryCount is
  // at most 9.
  if (eq == std::string::npos || n.size() != 1 || n[0] < '1' ||
      n[0] > static_cast<char>('0' + set_ntp::kEntryCount)) {
    throw Fault("--server \"" + text + "\": expected N=ADDRESS or N=off, N from 1 to " +
                std::to_string(set_ntp::kEntryCount));
  }
  // Servers are numbered from 1 and stored from 0: "3=off" fills entry 2.
  const std::size_t k = static_cast<std::size_t>(n[0] - '1');
  // An entry already filled means an earlier --server named the same number; without this the
  // later one would silently win.
  if (choice[k]) throw Fault("--server \"" + text + "\": server " + n + " is given twice");
  const std::string value = text.substr(eq + 1);
  ServerChoice server;
  // Only the exact lower-case "off" switches a server off; other text has to be an address.
  if (value == "off") {
    server.off = true;
  } else {
    server.address = Address("--server " + n, value);
  }
  choice[k] = server;
}

// Non-ASCII bytes are refused first, so that the byte count in the second message is also the
// number of characters. A name that fills the field exactly is accepted.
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

// Adds the options that narrow the fleet. `units` is false for the subcommands that take no UNIT
// argument: scan, metrics, check and exporter. Positional arguments are filled in the order they
// were added, so a subcommand with a FILE of its own must add it before calling this.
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
  // Kept as text and turned into a model class in Finish, which words the refusal; the type name
  // here only serves the help.
  sub->add_option("--model", raw.model, "units of one model class")
      ->type_name("master|digital|zones");
}

// The defaults named in these help texts are the initial values in Raw, so a change to one needs a
// change to the other.
void AddScanOptions(CLI::App* sub, Raw& raw) {
  sub->add_option("--wait", raw.wait, "seconds to collect announces (default 2)")
      ->type_name("SECONDS");
  sub->add_option("--timeout", raw.timeout, "seconds a unit has to answer a question (default 1)")
      ->type_name("SECONDS");
  sub->add_option("--max-units", raw.maxUnits,
                  "the most units a scan keeps; further ones are counted (default 10000)")
      ->type_name("N");
  sub->add_option("--to", raw.to,
                  "send the discovery to this address instead of the broadcast (repeatable)")
      ->type_name("ADDRESS");
}

// The formats a subcommand offers, the first its default; the check is made
// once the subcommand is known.
using OfferedFormats = std::map<const CLI::App*, std::vector<std::string>>;

// Records the formats under the subcommand, where Parse looks them up after the parse. All
// subcommands write to the same raw.format, which works because one subcommand runs per parse.
// `formats` must not be empty, as the first entry is taken as the default.
void AddFormat(CLI::App* sub, Raw& raw, OfferedFormats& offeredFormats,
               std::initializer_list<const char*> formats) {
  std::vector<std::string>& offered = offeredFormats[sub];
  offered.assign(formats.begin(), formats.end());
  std::string list;
  for (const auto& n : offered) list += (list.empty() ? "" : "|") + n;
  sub->add_option("--format", raw.format, "output format (default " + offered.front() + ")")
      ->type_name(list);
}

// `confirm` is false for set-ntp and zones set, which then have no --yes; `verify` is false for
// reboot and firmware-mode, which have no setting to read back.
void AddSending(CLI::App* sub, Invocation& inv, bool confirm, bool verify) {
  sub->add_flag("--dry-run", inv.dryRun, "print each datagram that would be sent, send nothing");
  if (confirm) sub->add_flag("--yes", inv.yes, "act on more than one unit without asking");
  if (verify) {
    sub->add_flag("--verify", inv.verify, "read each unit back and report applied or not");
  }
}

// Called for teskctl itself and for each subcommand with the same flag behind it, so -q works both
// before and after the subcommand's name.
void AddQuiet(CLI::App* app, Raw& raw) {
  app->add_flag("-q,--quiet", raw.quiet, "no progress and no notes: only results and faults");
}

// "a, b or c"
std::string Alternatives(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name gets " or " and those between get a comma: table, json, csv becomes "table,
    // json or csv". A single name stands alone.
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// backup, diff and restore act on the whole fleet unless selectors narrow
// it, as a scan lists it.
bool IsRecordCommand(Command c) {
  return c == Command::kBackup || c == Command::kDiff || c == Command::kRestore;
}

// Brings a MAC to one spelling, upper case with colons, so that plain string comparison finds
// duplicates: "00-1a-2b-3c-4d-5e" becomes "00:1A:2B:3C:4D:5E".
std::string CanonicalMac(const std::string& option, const std::string& text) {
  std::string mac;
  for (const char c : text) {
    mac += c == '-' ? ':' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // Six pairs of digits and five separators make 17 characters.
  bool ok = mac.size() == 17;
  for (std::size_t i = 0; ok && i < mac.size(); ++i) {
    // Counting from 0, every third position (2, 5, 8, 11, 14) must hold the colon and the others a
    // hex digit.
    ok = i % 3 == 2 ? mac[i] == ':' : std::isxdigit(static_cast<unsigned char>(mac[i])) != 0;
  }
  if (!ok) throw Fault(option + " \"" + text + "\": expected a MAC such as 00:1A:2B:3C:4D:5E");
  return mac;
}

void FinishRecord(Invocation& inv, const Raw& raw) {
  if (!IsRecordCommand(inv.command)) return;
  // backup is exempt because it writes a document, while diff and restore read one.
  if (inv.command != Command::kBackup && inv.backupFile.empty()) {
    throw Fault("name the backup document: a FILE, or - for standard input");
  }
  if (!raw.only.empty()) {
    // Giving --only clears all three sets before the named ones are switched on again. Without the
    // option this block is skipped and the Invocation keeps its own defaults.
    inv.onlyNetwork = inv.onlyNtp = inv.onlyZones = false;
    std::stringstream list(raw.only);
    std::string set;
    // An empty piece between commas, as in "ntp,,zones", matches no set and is refused. A comma at
    // the very end yields no further piece, so "ntp," reads as "ntp".
    while (std::getline(list, set, ',')) {
      if (set == "network") {
        inv.onlyNetwork = true;
      } else if (set == "ntp") {
        inv.onlyNtp = true;
      } else if (set == "zones") {
        inv.onlyZones = true;
      } else {
        throw Fault("--only \"" + raw.only + "\": expected network, ntp or zones, comma-separated");
      }
    }
  }
  for (const std::string& pair : raw.as) {
    // Splits at the first '='; a second one ends up in the new MAC and is refused there.
    const std::size_t eq = pair.find('=');
    if (eq == std::string::npos) {
      throw Fault("--as \"" + pair + "\": expected OLD-MAC=NEW-MAC");
    }
    const std::string from = CanonicalMac("--as", pair.substr(0, eq));
    const std::string to = CanonicalMac("--as", pair.substr(eq + 1));
    for (const auto& earlier : inv.restoreAs) {
      // Two pairs may not share a left side or a right side, or one saved unit would go to two
      // places or one unit receive two sets of settings. A MAC may still stand on the left of one
      // pair and the right of another, so two units can be swapped with A=B and B=A.
      if (earlier.first == from || earlier.second == to) {
        throw Fault("--as \"" + pair + "\": each saved unit and each new unit may be named once");
      }
    }
    inv.restoreAs.emplace_back(from, to);
  }
}

// Checks and converts what the subcommands share, then the values of set-network and set-ntp.
// Parse must have set inv.command and raw.formats first: the rules depend on the command, and the
// default format is the front of the list. The first value refused throws a Fault and leaves `inv`
// half filled, so `inv` may be used only when this returns.
void Finish(Invocation& inv, const Raw& raw) {
  inv.wait = Seconds("--wait", raw.wait);
  inv.timeout = Seconds("--timeout", raw.timeout);
  inv.maxUnits = UnitCount("--max-units", raw.maxUnits);
  inv.quiet = raw.quiet;
  for (const std::string& t : raw.to) inv.targets.push_back(Address("--to", t));
  // The format is checked here and not by the parser because each subcommand offers its own list.
  const std::string format = raw.format.empty() ? raw.formats.front() : raw.format;
  if (std::find(raw.formats.begin(), raw.formats.end(), format) == raw.formats.end()) {
    throw Fault("--format \"" + format + "\": expected " + Alternatives(raw.formats));
  }
  // The text is already known to be an offered format, so what is neither json nor csv is the
  // table.
  inv.format = format == "json" ? Format::kJson : format == "csv" ? Format::kCsv : Format::kTable;
  if (!raw.model.empty()) {
    inv.selection.model = ModelClassFromName(raw.model);
    if (!inv.selection.model) {
      throw Fault("--model \"" + raw.model + "\": expected master, digital or zones");
    }
  }
  // The zones subcommands take exactly one UNIT. It is placed in the selection so that the
  // selection checks below and later steps treat it like any other named unit.
  if (inv.command == Command::kZonesGet || inv.command == Command::kZonesSet) {
    if (raw.zonesUnit.empty()) throw Fault("name the display: its MAC, host name or address");
    inv.selection.units = {raw.zonesUnit};
  }
  if (inv.command == Command::kZonesSet && inv.zonesFile.empty()) {
    throw Fault("name the document to send: a FILE, or - for standard input");
  }

  // Runs before the selection is checked, so a missing backup document is reported ahead of a
  // fault in the selectors.
  FinishRecord(inv, raw);

  if (inv.waitBack && inv.dryRun) {
    throw Fault("--wait-back waits for units that were rebooted; a dry run reboots none");
  }
  // CheckSelection answers with a message, and an empty one means the selection holds together.
  const std::string selectionFault = CheckSelection(inv.selection);
  if (!selectionFault.empty()) throw Fault(selectionFault);
  // These commands act on the whole fleet when nothing is selected. The others must be told which
  // units they are for, so that a bare "teskctl reboot" does not restart everything.
  const bool everyUnitByDefault = inv.command == Command::kScan ||
                                  inv.command == Command::kMetrics ||
                                  inv.command == Command::kCheck ||
                                  inv.command == Command::kExporter || IsRecordCommand(inv.command);
  if (!everyUnitByDefault && inv.selection.Empty()) {
    throw Fault(
        "name a unit (MAC, host name or address), or select with --all, --match or --model");
  }

  if (inv.command == Command::kSetNetwork) {
    NetworkChoice& n = inv.network;
    // Each flag adds 1 as an integer, so a sum above 1 means at least two modes were asked for.
    // This is what lets the three assignments below run in any order.
    if (raw.dhcp + raw.fullDhcp + raw.staticMode > 1) {
      throw Fault("--dhcp, --full-dhcp and --static are three IP modes; give one");
    }
    if (raw.hostName) {
      CheckHostName(*raw.hostName);
      n.hostName = raw.hostName;
    }
    // The mode numbers are 0 for static, 1 for DHCP and 2 for DHCP that also supplies the NTP
    // servers. With none of the flags the mode stays unset, and a host name can be changed by
    // itself.
    if (raw.dhcp) n.ipMode = 1;
    if (raw.fullDhcp) n.ipMode = 2;
    if (raw.staticMode) n.ipMode = 0;
    // An address without --static is refused rather than taken to imply it. The reverse is
    // allowed: --static may come without any of the three.
    if ((raw.ip || raw.mask || raw.gateway) && !raw.staticMode) {
      throw Fault("--ip, --mask and --gateway are static settings; give --static with them");
    }
    if (raw.ip) n.address = Address("--ip", *raw.ip);
    if (raw.mask) n.subnet = Address("--mask", *raw.mask);
    if (raw.gateway) n.gateway = Address("--gateway", *raw.gateway);
    // The addresses need no test of their own: they are accepted only with --static, which sets
    // the mode.
    if (!n.hostName && !n.ipMode) {
      throw Fault("nothing to set: give --hostname, --dhcp, --full-dhcp or --static");
    }
  }
  if (inv.command == Command::kSetNtp) {
    if (raw.servers.empty()) throw Fault("nothing to set: give --server N=ADDRESS or N=off");
    for (const std::string& s : raw.servers) AddServer(inv.ntp, s);
  }
}

// metrics and check, whose values the parser leaves as typed.
void FinishWatching(Invocation& inv, const Raw& raw) {
  if (inv.command == Command::kExporter) {
    std::string error;
    if (raw.listen) {
      // ParseListen words the refusal itself, so its text becomes the Fault unchanged. Without
      // --listen the Invocation keeps its default address and port.
      const auto listen = ParseListen(*raw.listen, &error);
      if (!listen) throw Fault(error);
      inv.listen = *listen;
    }
    if (raw.minInterval) inv.minInterval = Seconds("--min-interval", *raw.minInterval);
  }
  if (inv.command != Command::kCheck) return;
  CheckOptions& c = inv.check;
  // The two options fill different places, a count here and a file name bound straight to the
  // Invocation, so the clash shows only when both are looked at together.
  if (raw.expect && !inv.expectFile.empty()) {
    throw Fault("--expect and --expect-file both say what to expect; give one");
  }
  if (raw.expect) {
    const std::string& t = *raw.expect;
    std::size_t n = 0;
    // Only decimal digits pass, since the target is unsigned and the whole text must be used.
    // Unlike --max-units, 0 is accepted.
    const auto [stop, fault] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || fault != std::errc() || stop != t.data() + t.size()) {
      throw Fault("--expect \"" + t + "\": expected a number of units");
    }
    c.expectCount = n;
  }
  // ParseRange already quotes the text in its message, so only the option's name is put in front:
  // --warning "x": expected a range.
  const auto range = [](const char* option, const std::string& text) {
    std::string error;
    auto r = ParseRange(text, &error);
    if (!r) throw Fault(std::string(option) + " " + error);
    return r;
  };
  // Replaces the default warning range only when the option was given; without --critical no range
  // is set and the check cannot become CRITICAL.
  if (raw.warning) c.warning = range("--warning", *raw.warning);
  if (raw.critical) c.critical = range("--critical", *raw.critical);
  for (const std::string& s : raw.syncSources) {
    const auto source = SyncSourceFromText(s);
    if (!source) {
      throw Fault("--sync-source \"" + s +
                  "\": expected a source's code (0 to 255) or name "
                  "(NTP, GPS, DCF, ...)");
    }
    c.syncSources.push_back(*source);
  }
}

// A check is read by a monitoring system, which takes its state from the
// exit code and its text from standard output: a refusal is UNKNOWN, said
// on both.
void AsPluginRefusal(ParsedCommandLine& result) {
  // Takes the place of the usage exit code, which as a plugin state would read as CRITICAL.
  result.exitCode = kCheckUnknown;
  // Works on a copy, so the message on standard error keeps its lead and line end. The text is
  // already escaped at this point, as UnknownReport expects.
  std::string why = result.err;
  const std::string lead = "teskctl: ";
  // Searching backwards from position 0 can match only at the start, so the same words further in
  // are left alone.
  if (why.rfind(lead, 0) == 0) why.erase(0, lead.size());
  if (!why.empty() && why.back() == '\n') why.pop_back();
  result.out = UnknownReport(why).text;
}

// The subcommands the parser went into, outermost first: {} for none,
// {scan}, {zones, set}.
std::vector<const CLI::App*> Path(const CLI::App& app) {
  std::vector<const CLI::App*> path;
  const CLI::App* at = &app;
  while (true) {
    const auto subs = at->get_subcommands();
    if (subs.empty()) return path;
    at = subs.front();
    path.push_back(at);
  }
}

// Where on the command line a fault lies: the subcommands up to it, as
// the messages name them.
struct Place {
  const CLI::App* app;
  std::string command;  // "zones set"; empty for teskctl itself
  std::string where;    // "zones set: ", the messages' lead
  std::string help;     // "teskctl zones set --help"
  bool wantsSubcommand;
};

// Depth 0 is teskctl itself and depth d is path[d - 1], so `depth` may be at most path.size(). For
// {zones, set}, depth 1 gives "zones" and depth 2 gives "zones set" with the help text "teskctl
// zones set --help".
Place PlaceOf(const CLI::App& top, const std::vector<const CLI::App*>& path, std::size_t depth) {
  Place place{depth == 0 ? &top : path[depth - 1], "", "", "", false};
  for (std::size_t d = 0; d < depth; ++d) {
    place.command += (d == 0 ? "" : " ") + path[d]->get_name();
  }
  if (!place.command.empty()) place.where = place.command + ": ";
  place.help = "teskctl " + (place.command.empty() ? "" : place.command + " ") + "--help";
  // True when this level needs a subcommand and none was recognised, as after a bare "teskctl
  // zones".
  place.wantsSubcommand =
      place.app->get_require_subcommand_min() > 0 && place.app->get_subcommands().empty();
  return place;
}

// The name of the option a parser message begins with ("--wait: ...").
std::string OptionNamed(const std::string& message) {
  // The name ends at the first colon or space. With neither in the message both searches give
  // npos, and the whole message is returned.
  return message.substr(0, std::min(message.find(':'), message.find(' ')));
}

// What the parser refused, in teskctl's words. The parser stops at the
// first fault and leaves what it did not consume in each level's
// remaining(): the first level that holds some is where the fault lies.
std::string Refusal(const CLI::ParseError& e, const CLI::App& app) {
  const std::vector<const CLI::App*> path = Path(app);
  // Runs through path.size() inclusive: teskctl itself is depth 0, so the innermost subcommand
  // sits at the last value.
  for (std::size_t depth = 0; depth <= path.size(); ++depth) {
    const Place at = PlaceOf(app, path, depth);
    // Asks for this level's own leftovers only; including those of its subcommands would blame the
    // outer level for a fault further in.
    const std::vector<std::string> left = at.app->remaining(false);
    if (left.empty()) continue;
    const std::string& first = left.front();
    // A lone "-" stands for standard input and is not an option, hence the length test.
    if (first.size() > 1 && first[0] == '-') {
      return at.where + "unknown option '" + first + "'; " + at.help + " lists the options";
    }
    // The word is joined to the command before it, so "teskctl zones list" is told that 'zones
    // list' is unknown.
    if (at.wantsSubcommand) {
      return "unknown subcommand '" + (at.command.empty() ? first : at.command + " " + first) +
             "'; " + at.help + " lists them";
    }
    return at.where + "unexpected argument '" + first + "'; " + at.help + " shows what it takes";
  }
  // Nothing was left over, so the fault is put at the innermost subcommand reached.
  const Place at = PlaceOf(app, path, path.size());
  // Tested before the kind of error, since a missing subcommand needs no further explanation.
  if (at.wantsSubcommand) return at.where + "name a subcommand; " + at.help + " lists them";
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
    const std::string name = OptionNamed(e.what());
    // The lookup gives null for a name this level does not have, and both uses below allow for
    // that.
    const CLI::Option* option = at.app->get_option_no_throw(name);
    if (option != nullptr && option->count() > 1) return at.where + name + " is given twice";
    // The type name tells an option from a flag: options here are given one, such as SECONDS, and
    // it doubles as the hint for the value that is needed.
    const std::string value = option != nullptr ? option->get_type_name() : std::string();
    if (!value.empty()) return at.where + name + " needs a value: " + value;
    return at.where + name + " takes no value";
  }
  if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr) {
    // "Could not convert: --status = abc": a value given to a flag.
    std::string what = e.what();
    const std::string lead = "Could not convert: ";
    // The lead is cut so that the option's name comes first, where OptionNamed looks for it.
    if (what.rfind(lead, 0) == 0) what.erase(0, lead.size());
    return at.where + OptionNamed(what) + " takes no value";
  }
  // Nothing teskctl declares leads here; should the parser find a fault of
  // a kind not named above, its own words are better than none.
  return at.where + "cannot read the command line: " + e.what();
}

}  // namespace

// The parser and the values it writes to. The options are bound to `inv`
// and `raw` by reference, so a parse starts by setting those back to their
// defaults, in place, rather than by building another parser.
struct CommandLine::Parser {
  Parser();

  // The order of the members matters. `inv` and `raw` are built before `app`, whose options hold
  // references to them, and outlive it on destruction. For the same reason a Parser must stay
  // where it was built and not be copied or moved.
  Invocation inv;
  Raw raw;
  OfferedFormats offered;  // each subcommand's formats
  CLI::App app;
  // Owned by `app`; kept here so that Parse can ask each one whether it was the subcommand run.
  CLI::App *scan, *show, *net, *ntp, *zget, *zset, *reboot, *fw;
  CLI::App *metrics, *check, *exporter, *backup, *diff, *restore;
};

CommandLine::Parser::Parser()
    : app{"teskctl: find clock units on the network, show them and change their settings.\n"
          "Exit codes: 0 all done; 1 some unit failed or did not answer, or the results could not "
          "be written; 2 a usage or input error (no command sent). check exits as a monitoring "
          "plugin: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN."} {
  app.name("teskctl");
  // Exactly one subcommand is needed, which Path and the chain of command tests in Parse rely on.
  app.require_subcommand(1);
  // Set before the subcommands are added, which take it from here.
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("--version", std::string("teskctl ") + TESK_VERSION,
                       "print the version and exit");
  AddQuiet(&app, raw);

  scan = app.add_subcommand("scan", "list every unit that answers the discovery");
  AddScanOptions(scan, raw);
  AddFormat(scan, raw, offered, {"table", "json", "csv"});
  scan->add_flag("--status", inv.status, "also ask each unit for its status");
  AddSelectors(scan, inv, raw, false);

  show = app.add_subcommand("show", "one unit's announce and status");
  AddSelectors(show, inv, raw, true);
  AddScanOptions(show, raw);
  AddFormat(show, raw, offered, {"table", "json", "csv"});

  net = app.add_subcommand("set-network", "change host name, IP mode and addresses");
  AddSelectors(net, inv, raw, true);
  AddScanOptions(net, raw);
  net->add_option("--hostname", raw.hostName, "the new host name (ASCII, up to 32)")
      ->type_name("NAME");
  net->add_flag("--dhcp", raw.dhcp, "take the address from DHCP");
  net->add_flag("--full-dhcp", raw.fullDhcp, "take address and NTP servers from DHCP");
  net->add_flag("--static", raw.staticMode, "use a static address");
  net->add_option("--ip", raw.ip, "static address")->type_name("ADDRESS");
  net->add_option("--mask", raw.mask, "static subnet mask")->type_name("ADDRESS");
  net->add_option("--gateway", raw.gateway, "static gateway")->type_name("ADDRESS");
  AddSending(net, inv, true, true);
  AddFormat(net, raw, offered, {"table", "json"});

  ntp = app.add_subcommand("set-ntp", "change the four NTP servers");
  AddSelectors(ntp, inv, raw, true);
  AddScanOptions(ntp, raw);
  ntp->add_option("--server", raw.servers, "server N (1-4): an address, or off (repeatable)")
      ->type_name("N=ADDRESS|off");
  AddSending(ntp, inv, false, true);
  AddFormat(ntp, raw, offered, {"table", "json"});

  // Not kept as a member: Parse asks its two subcommands which of them ran, never the group
  // itself.
  CLI::App* zones = app.add_subcommand("zones", "a time zone display's zone table");
  zones->require_subcommand(1);
  zget = zones->add_subcommand("get", "print the zone table as a JSON document");
  // Not marked as required, so that leaving it out is refused by Finish in its own words.
  zget->add_option("UNIT", raw.zonesUnit, "the display: MAC, host name or address");
  AddScanOptions(zget, raw);
  AddFormat(zget, raw, offered, {"json"});
  zset = zones->add_subcommand("set", "send the zone table a JSON document holds");
  // UNIT is added before FILE, which fixes their order on the command line.
  zset->add_option("UNIT", raw.zonesUnit, "the display: MAC, host name or address");
  zset->add_option("FILE", inv.zonesFile, "the document (- for standard input)");
  AddScanOptions(zset, raw);
  AddSending(zset, inv, false, true);
  AddFormat(zset, raw, offered, {"table", "json"});
  zset->add_flag("--other-unit", inv.otherUnit,
                 "the document may be another display's: copy its pages to this one");

  reboot = app.add_subcommand("reboot", "restart units");
  AddSelectors(reboot, inv, raw, true);
  AddScanOptions(reboot, raw);
  AddSending(reboot, inv, true, false);
  AddFormat(reboot, raw, offered, {"table", "json"});
  reboot->add_flag(
      "--wait-back", inv.waitBack,
      "wait until each unit announces again, at most --timeout seconds, and say how long it took");

  fw = app.add_subcommand("firmware-mode", "put units into firmware-update mode");
  AddSelectors(fw, inv, raw, true);
  AddScanOptions(fw, raw);
  AddSending(fw, inv, true, false);
  AddFormat(fw, raw, offered, {"table", "json"});

  // Watching the fleet.
  metrics = app.add_subcommand("metrics", "scan with status and write Prometheus metrics");
  AddSelectors(metrics, inv, raw, false);
  AddScanOptions(metrics, raw);
  metrics
      ->add_option("-o,--output", inv.outputFile,
                   "write to FILE atomically (for the node exporter's textfile collector)")
      ->type_name("FILE");
  check = app.add_subcommand(
      "check", "judge the fleet as a monitoring plugin: OK, WARNING, CRITICAL or UNKNOWN");
  AddSelectors(check, inv, raw, false);
  AddScanOptions(check, raw);
  check->add_option("--expect", raw.expect, "the number of units expected")->type_name("N");
  check
      ->add_option("--expect-file", inv.expectFile,
                   "the units expected, by MAC, from a fleet backup document")
      ->type_name("BACKUP");
  check
      ->add_option("--warning", raw.warning,
                   "WARNING when the number of units not well is outside RANGE (default 0)")
      ->type_name("RANGE");
  check
      ->add_option("--critical", raw.critical,
                   "CRITICAL when the number of units not well is outside RANGE (default none)")
      ->type_name("RANGE");
  check
      ->add_option("--sync-source", raw.syncSources,
                   "a sync source a unit is expected on, by code or name (repeatable)")
      ->type_name("SOURCE");
  exporter = app.add_subcommand(
      "exporter", "serve the metrics over HTTP for Prometheus; only ever asks, never sets");
  AddSelectors(exporter, inv, raw, false);
  AddScanOptions(exporter, raw);
  exporter
      ->add_option("--listen", raw.listen,
                   "the address and port to serve on (default 127.0.0.1:9732, this machine only)")
      ->type_name("[ADDRESS:]PORT");
  exporter
      ->add_option("--min-interval", raw.minInterval,
                   "the least seconds between two scans; scrapes in between get the last "
                   "(default 5)")
      ->type_name("SECONDS");
  // These three have no --format of their own, so they get no entry in `offered` and fall back to
  // the table in Parse.
  for (CLI::App* sub : {metrics, check, exporter}) AddQuiet(sub, raw);
  backup = app.add_subcommand("backup", "write every unit's settings to one document");
  AddSelectors(backup, inv, raw, true);
  AddScanOptions(backup, raw);
  backup
      ->add_option("-o,--output", inv.outputFile,
                   "write the document to FILE (beside it, then renamed) instead of standard "
                   "output")
      ->type_name("FILE");
  diff = app.add_subcommand("diff", "what differs between a backup and the fleet now");
  // Added before the selectors so that the first positional argument is the document and those
  // after it are units. The other way round, the UNIT list would take the file's name.
  diff->add_option("FILE", inv.backupFile, "the backup document (- for standard input)");
  AddSelectors(diff, inv, raw, true);
  AddScanOptions(diff, raw);
  AddFormat(diff, raw, offered, {"table", "json"});
  restore = app.add_subcommand("restore", "send units the settings a backup holds");
  restore->add_option("FILE", inv.backupFile, "the backup document (- for standard input)");
  AddSelectors(restore, inv, raw, true);
  AddScanOptions(restore, raw);
  restore->add_option("--only", raw.only, "restore only these sets")
      ->type_name("network,ntp,zones");
  restore
      ->add_option("--as", raw.as,
                   "restore the saved unit OLD-MAC onto the unit NEW-MAC (repeatable)")
      ->type_name("OLD-MAC=NEW-MAC");
  AddSending(restore, inv, true, true);
  AddFormat(restore, raw, offered, {"table", "json"});

  for (CLI::App* sub : {scan, show, net, ntp, zones, zget, zset, reboot, fw}) AddQuiet(sub, raw);
  for (CLI::App* sub : {backup, diff, restore}) AddQuiet(sub, raw);
}

CommandLine::CommandLine() : m_parser(std::make_unique<Parser>()) {}

// Defined here, where Parser is a complete type, because destroying the unique_ptr needs its full
// definition.
CommandLine::~CommandLine() = default;

// Resets the shared values, lets the parser fill them, notes which subcommand ran, then has Finish
// and FinishWatching check and convert. Each stage that fails returns at once with a message and
// an exit code. An object can parse many command lines in turn, but its parser holds the state, so
// two calls must not overlap.
ParsedCommandLine CommandLine::Parse(int argc, const char* const* argv) {
  ParsedCommandLine result;
  Invocation& inv = m_parser->inv;
  Raw& raw = m_parser->raw;
  CLI::App& app = m_parser->app;
  const Parser& p = *m_parser;
  // Assigned in place, since the options keep pointing at these two objects. Without the reset,
  // values from an earlier parse would show up in this one; app.clear() does the same for the
  // parser's own record of what it saw.
  inv = Invocation{};
  raw = Raw{};
  app.clear();

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    // --help and --version: the parser's own text is the answer.
    std::ostringstream out, err;
    // CLI::Success derives from CLI::ParseError, so its handler has to stand first, or a request
    // for help would be reported as a usage error. exit() writes the text to the streams it is
    // given and not to the terminal.
    app.exit(e, out, err);
    result.out = out.str();
    result.exitCode = kExitDone;
    return result;
  } catch (const CLI::ParseError& e) {
    // The refusal can quote arguments as typed, so the whole message is escaped before it is
    // shown.
    result.err = "teskctl: " + Printable(Refusal(e, app)) + "\n";
    result.exitCode = kExitUsage;
    // inv.command is not set yet at this point, so the parser is asked whether it had reached
    // check.
    if (p.check->parsed()) AsPluginRefusal(result);
    return result;
  }

  // One subcommand runs per parse, so a single one of these tests holds and their order does not
  // matter.
  if (p.scan->parsed()) inv.command = Command::kScan;
  if (p.show->parsed()) inv.command = Command::kShow;
  if (p.net->parsed()) inv.command = Command::kSetNetwork;
  if (p.ntp->parsed()) inv.command = Command::kSetNtp;
  if (p.zget->parsed()) inv.command = Command::kZonesGet;
  if (p.zset->parsed()) inv.command = Command::kZonesSet;
  if (p.reboot->parsed()) inv.command = Command::kReboot;
  if (p.fw->parsed()) inv.command = Command::kFirmwareMode;
  if (p.metrics->parsed()) inv.command = Command::kMetrics;
  if (p.check->parsed()) inv.command = Command::kCheck;
  if (p.exporter->parsed()) inv.command = Command::kExporter;
  if (p.backup->parsed()) inv.command = Command::kBackup;
  if (p.diff->parsed()) inv.command = Command::kDiff;
  if (p.restore->parsed()) inv.command = Command::kRestore;
  const std::vector<const CLI::App*> path = Path(app);
  // The innermost subcommand is the key, since the formats are recorded for "get" and "set" and
  // not for "zones". The empty path is ruled out first because back() needs an element.
  const auto offered = path.empty() ? p.offered.end() : p.offered.find(path.back());
  // A subcommand without --format prints one line per unit: the table.
  raw.formats = offered != p.offered.end() ? offered->second : std::vector<std::string>{"table"};
  try {
    // The shared options are checked first, so with faults in both groups the one from Finish is
    // reported.
    Finish(inv, raw);
    FinishWatching(inv, raw);
  } catch (const Fault& f) {
    result.err = "teskctl: " + Printable(f.message) + "\n";
    result.exitCode = kExitUsage;
    if (inv.command == Command::kCheck) AsPluginRefusal(result);
    return result;
  }
  // Reached only when every check has passed. The move leaves `inv` without usable contents, which
  // the reset at the start of the next call makes good.
  result.invocation = std::move(inv);
  return result;
}

// Builds a whole parser for a single call; to read many command lines, keep one CommandLine and
// call its Parse.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  return CommandLine().Parse(argc, argv);
}

}  // namespace tesk::ctl
