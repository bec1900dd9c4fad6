// SPDX-License-Identifier: MIT

// Writes the seed corpus of the fuzz targets: valid datagrams of every type
// the listener accepts, built field by field as a unit sends them, runs of
// them as one unit's conversation, and the edge cases of each decoder.
//
//   make_corpus DIR   writes DIR/datagrams, DIR/address, DIR/narrow_text, DIR/fleet,
//                     DIR/zones_document, DIR/command_line and DIR/selectors

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ctl/zones_document.h"
#include "tools/unitwire/unit_blocks.h"

namespace {

namespace fs = std::filesystem;
using namespace tesk;
using namespace tesk::unitwire;

void Write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The datagrams target reads a run of datagrams, each after its 16-bit
// little-endian length.
Bytes Run(const std::vector<Bytes>& datagrams) {
  Bytes run;
  for (const Bytes& d : datagrams) {
    run.push_back(static_cast<std::uint8_t>(d.size()));
    run.push_back(static_cast<std::uint8_t>(d.size() >> 8));
    run.insert(run.end(), d.begin(), d.end());
  }
  return run;
}

Bytes Resized(Bytes b, std::size_t size) {
  b.resize(size, 0xA5);
  return b;
}

Bytes OfType(std::uint16_t type, std::size_t size) {
  Bytes b(size, 0);
  if (size >= 2) WriteU16(b.data(), type);
  return b;
}

StatusFields NtpStatus() {
  StatusFields s;
  s.syncSource = 1;
  s.locked = 1;
  for (std::size_t k = 0; k < s.servers.size(); ++k) {
    s.servers[k] = NtpServerFields{static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k & 1),
                                   0x0C, static_cast<std::uint8_t>(k + 2), Ip(10, 0, 0, 1 + k)};
  }
  return s;
}

ZoneTableFields Zones(bool longForm) {
  ZoneTableFields z;
  z.longForm = longForm;
  z.pageCountByte = 0x13;  // low four bits 3
  z.holdTimeByte = 21;     // out of range: loads as 10
  z.zonesPerPageByte = 0xF9;
  const std::size_t count = longForm ? zones::kLongCount : zones::kShortCount;
  for (std::size_t j = 0; j < count; ++j) {
    ZoneFields f;
    f.location = static_cast<std::uint8_t>(j * 3);
    f.flags = j % 4 == 0 ? 0xFF : static_cast<std::uint8_t>(j & 3);
    f.legendLength = static_cast<std::uint8_t>(j % 13);  // 11 and 12 wrap
    f.legend = Legend("LONDON\xC1XYZW");
    z.zones.push_back(f);
  }
  return z;
}

void Datagrams(const fs::path& dir) {
  AnnounceFields longDisplay;
  longDisplay.deviceType = 0x00010003;
  longDisplay.softwareVersion = 0x0254;
  AnnounceFields shortDisplay = longDisplay;
  shortDisplay.softwareVersion = 0x0253;
  shortDisplay.mac = {0x00, 0x0A, 0xFF, 0x10, 0x20, 0x3B};
  AnnounceFields shortForm;
  shortForm.shortForm = true;
  AnnounceFields fullName;
  fullName.hostName = std::string(32, 'N') + "overflow";
  AnnounceFields highName;
  highName.hostName =
      "Uhr-K\xFC"
      "che\xE9";
  AnnounceFields oldIpMode;
  oldIpMode.softwareVersion = 0x01B5;
  oldIpMode.ipMode = 9;

  const Bytes announce = AnnounceBytes(longDisplay);
  const Bytes status = StatusBytes(NtpStatus());
  StatusFields gps = NtpStatus();
  gps.syncSource = 2;
  const Bytes shortTable = ZoneTableBytes(Zones(false));
  const Bytes longTable = ZoneTableBytes(Zones(true));

  // Every accepted type, alone.
  Write(dir, "announce-long", Run({announce}));
  Write(dir, "announce-short-form", Run({AnnounceBytes(shortForm)}));
  Write(dir, "announce-full-name", Run({AnnounceBytes(fullName)}));
  Write(dir, "announce-8bit-name", Run({AnnounceBytes(highName)}));
  Write(dir, "announce-old-software", Run({AnnounceBytes(oldIpMode)}));
  Write(dir, "status-ntp", Run({announce, status}));
  Write(dir, "zones-long", Run({announce, longTable}));
  Write(dir, "zones-short", Run({AnnounceBytes(shortDisplay), shortTable}));

  // A whole conversation, and replies of the form the unit does not use.
  Write(dir, "conversation",
        Run({announce, status, StatusBytes(gps), longTable, AnnounceBytes(shortDisplay)}));
  Write(dir, "zones-form-mismatch",
        Run({AnnounceBytes(shortDisplay), longTable, announce, shortTable}));
  Write(dir, "replies-without-unit", Run({status, shortTable, longTable}));
  Write(dir, "duplicate-mac", Run({announce, announce, status}));

  // Lengths one off each accepted one, the bounds, and other types.
  Write(dir, "edge-15-bytes", Run({OfType(MSG_ANNOUNCE, 15)}));
  Write(dir, "edge-1053-bytes", Run({OfType(MSG_ZONE_TABLE_LONG, 1053)}));
  Write(dir, "edge-announce-80", Run({Resized(announce, 80)}));
  Write(dir, "edge-announce-75-77-83-85",
        Run({Resized(announce, 75), Resized(announce, 77), Resized(announce, 83),
             Resized(announce, 85)}));
  Write(dir, "edge-status-391-393", Run({announce, Resized(status, 391), Resized(status, 393)}));
  Write(dir, "edge-zones-603-605-1051",
        Run({announce, Resized(shortTable, 603), Resized(shortTable, 605),
             Resized(longTable, 1051)}));
  Write(dir, "edge-type66-1052", Run({announce, OfType(MSG_ZONE_TABLE, 1052)}));
  Write(dir, "edge-type68-604", Run({announce, OfType(MSG_ZONE_TABLE_LONG, 604)}));
  const auto discovery = BuildDiscoverRequest();
  Write(dir, "edge-own-discovery", Run({Bytes(discovery.begin(), discovery.end())}));
  Write(dir, "edge-empty-and-one-byte", Run({Bytes{}, Bytes{0x01}}));
  Write(dir, "edge-1500-bytes", Run({OfType(MSG_ANNOUNCE, 1500)}));
}

void Address(const fs::path& dir) {
  const char* texts[] = {
      "10.1.0.100",
      "300.1.2.3",
      "01.002.3.4",
      "1.2.3.4.5",
      "1.2.3",
      "1..2.3",
      "",
      "4294967296.1.1.1",
      "000.000.000.000",
      " 1.+2.-3.4",
      "255.255.255.255",
      "4294967295.0.0.0",
      "-1.-255.-256.1",
      "1.2.3.4 ",
  };
  int n = 0;
  for (const char* t : texts) Write(dir, "text-" + std::to_string(n++), Text(t));
  Write(dir, "utf8-digits", Text("\xEF\xBC\x91.2.3.4"));  // a full-width one
  Write(dir, "latin1-nbsp",
        Text("\xA0"
             "1.2.3.4"));
}

void NarrowText(const fs::path& dir) {
  // First byte: bit 0 clear for the C locale, set for UTF-8.
  auto under = [](std::uint8_t locale, const std::string& s) {
    Bytes b{locale};
    b.insert(b.end(), s.begin(), s.end());
    return b;
  };
  Write(dir, "c-ascii", under(0, "clock-1"));
  Write(dir, "c-latin1",
        under(0,
              "K\xFC"
              "che"));
  Write(dir, "utf8-valid",
        under(1,
              "K\xC3\xBC"
              "che \xE2\x82\xAC"));
  Write(dir, "utf8-invalid",
        under(1,
              "K\xFC"
              "che\xC3"));
  Write(dir, "nul-inside", under(1, std::string("ab\0cd", 5)));
  Write(dir, "full-field", under(0, std::string(32, 'N')));
  Write(dir, "legend-high", under(1, "LONDON\xC1\x80\xFF"));
}

// The fleet target reads opcodes (low four bits the event, bit 4 "more
// events queued", the upper three bits a step of the fake clock) and each
// event's bytes; the names match tests/fuzz/fleet_fuzz.cpp.
namespace fleet_ops {
constexpr std::uint8_t kAnnounce = 0, kRawAnnounce = 1, kIdlePass = 2, kSelect = 3, kStatus = 4,
                       kZoneTable = 5, kScan = 6, kUpdateNetwork = 7, kUpdateNtp = 8,
                       kUpdateZones = 9, kReboot = 10, kFirmwareMode = 11, kSetZones = 12,
                       kDeferred = 13, kActivate = 14;
constexpr std::uint8_t kQueued = 0x10;
constexpr std::uint8_t kLateStep = 0x60;  // three clock steps: past a slice
}  // namespace fleet_ops

Bytes FleetAnnounce(std::uint8_t op, std::uint8_t name0, std::uint8_t name1, std::uint8_t mac,
                    std::uint8_t flags) {
  return Bytes{op, name0, name1, mac, flags, mac, static_cast<std::uint8_t>(mac * 16)};
}

Bytes Joined(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

void Fleet(const fs::path& dir) {
  using namespace fleet_ops;
  const std::uint8_t display = 0x01 | 0x02;  // zone display, long-form software
  // A burst: queued announces, late enough that most wait, then idle passes.
  std::vector<Bytes> burst;
  for (std::uint8_t k = 0; k < 12; ++k) {
    burst.push_back(FleetAnnounce(kAnnounce | kQueued | kLateStep, k, k + 1, k, display));
  }
  for (int k = 0; k < 4; ++k) burst.push_back({kIdlePass, kDeferred});
  Write(dir, "burst", Joined(burst));

  // One unit (at 10.0.0.1) and every command on it, with its status and
  // zone replies; a reply from the unit at 10.0.0.2 comes first. The byte
  // after a reply's size names its sender; the two after it place a run of
  // bytes in the reply (an offset in steps of four and a length), here
  // none: the zero reply of each kind.
  Bytes status{kStatus, 0, 1, 0, 0};
  Bytes zones{kZoneTable, 2, 1, 0, 0};
  Write(dir, "commands",
        Joined({FleetAnnounce(kAnnounce, 0, 0, 1, display),
                {kSelect, 0x05},
                {kStatus, 0, 2, 0, 0},
                status,
                zones,
                {kSetZones, kUpdateZones, kReboot, kFirmwareMode},
                {kUpdateNetwork, 0, 1, 2, 3, 'a', 'b', 'c', 'd', 'e', 'f'},
                {kUpdateNtp, 1, 1, 0, 2, 1, 3, 0, 4}}));

  // Two MACs alike, a stray row selected, replies of the wrong form and
  // size, a scan in between, a multiple selection, activations of one row
  // and of two, a unit announcing 0.0.0.0 answering from elsewhere.
  Write(dir, "edges",
        Joined({FleetAnnounce(kAnnounce, 1, 0, 3, 0),
                FleetAnnounce(kAnnounce, 0, 1, 3, 0x02),
                {kSelect, 0x09},
                {kActivate},
                {kSelect, 0x0D},
                {kZoneTable, 2, 3, 0, 0},
                {kZoneTable, 0, 0, 0, 0},
                {kStatus, 7, 3, 1, 3, 0xAA, 0xBB, 0xCC},
                {kRawAnnounce, 76, 0, 0},
                {kRawAnnounce, 0, 0, 0},
                {kSelect, 0x02},
                {kActivate},
                {kReboot},
                {kScan},
                {kSelect, 0x01},
                {kStatus, 0, 0, 0, 0},
                {kUpdateNtp},
                {kScan},
                FleetAnnounce(kAnnounce, 2, 2, 0, 0x10),
                {kStatus, 0, 5, 0, 0},
                {kZoneTable, 0, 0xFF, 0, 0},
                {kUpdateNtp}}));
}

// A display of each form holding a table with legends, calendars and a
// location beyond the catalogue; its documents as get prints them, edited as
// an operator would, and broken as a hand-edited file can be.
void ZonesDocuments(const fs::path& dir) {
  for (const bool longForm : {false, true}) {
    AnnounceFields f;
    f.hostName = "World-Wall";
    f.deviceType = 0x00010010;
    f.softwareVersion = longForm ? 0x0254 : 0x0253;
    const auto unit = ctl::UnitFromAnnounce(AnnounceBytes(f), f.address);
    if (!unit) continue;
    ZoneTable t;
    const Bytes table = ZoneTableBytes(Zones(longForm));
    if (!t.Load(table.data(), table.size(), longForm)) {
      continue;
    }
    const std::string form = longForm ? "long" : "short";
    const ctl::Json doc = ctl::ZonesDocument(*unit, t);
    Write(dir, form + "-as-printed", Text(doc.dump(2)));
    Write(dir, form + "-one-line-ascii", Text(doc.dump(-1, ' ', true)));

    ctl::Json edited = doc;
    edited["zones"][0]["location"] = nullptr;
    edited["zones"][0]["locationName"] = "CET/CEST Brussels, Frankfurt";
    edited["zones"][1]["calendar"] = true;
    edited["zones"][1].erase("flags");
    edited["zones"][2]["legend"] = std::string("K\xc3\xb6ln\0\xc2\x85", 8);
    edited["zones"][3].erase("legend");
    edited["zones"][4] = ctl::Json::object();
    Write(dir, form + "-edited", Text(edited.dump(1)));

    auto broken = [&](const std::string& name, const std::function<void(ctl::Json&)>& edit) {
      ctl::Json d = doc;
      edit(d);
      Write(dir, form + "-" + name, Text(d.dump()));
    };
    broken("legend-too-long", [](ctl::Json& d) { d["zones"][5]["legend"] = "ABCDEFGHIJK"; });
    broken("legend-wide", [](ctl::Json& d) { d["zones"][5]["legend"] = "A\u20acB"; });
    broken("escape-key", [](ctl::Json& d) { d["zones"][6]["\x1b]0;owned\x07"] = 1; });
    broken("c1-key", [](ctl::Json& d) {
      d["\xc2\x9b"
        "2J"] = 1;
    });
    broken("zone-order", [](ctl::Json& d) { d["zones"][6]["zone"] = 7; });
    broken("other-unit", [](ctl::Json& d) { d["mac"] = "00:1A:2B:00:00:99"; });
    broken("zones-per-page", [](ctl::Json& d) { d["zonesPerPage"] = 16; });
    broken("page-count", [](ctl::Json& d) { d["pageCount"] = 4; });
    broken("fraction", [](ctl::Json& d) { d["zones"][0]["flags"] = 1.0; });
    broken("big", [](ctl::Json& d) { d["holdTime"] = 18446744073709551615ull; });
    broken("too-few", [](ctl::Json& d) { d["zones"].erase(0); });
    std::string huge = doc.dump();
    huge.replace(huge.find("\"holdTime\":") + 11, 0, "1e400,\"x\":");
    Write(dir, form + "-number-beyond-double", Text(huge));
  }
  Write(dir, "edge-empty", Text(""));
  Write(dir, "edge-array", Text("[]"));
  Write(dir, "edge-del-in-literal", Text("{\"form\": t\x7fue}"));
  Write(dir, "edge-c1-in-literal",
        Text("{\"form\": t\xc2\x9b"
             "2J}"));
  Write(dir, "edge-lone-c1-byte",
        Text("{\"form\": \"\x9b"
             "2J\"}"));
  Write(dir, "edge-deep", Text(std::string(512, '[') + std::string(512, ']')));
}

// Argument vectors, one argument after each NUL byte.
Bytes Arguments(const std::vector<std::string>& args) {
  Bytes b;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) b.push_back(0);
    b.insert(b.end(), args[i].begin(), args[i].end());
  }
  return b;
}

void CommandLine(const fs::path& dir) {
  const std::pair<const char*, std::vector<std::string>> lines[] = {
      {"scan", {"scan"}},
      {"scan-status-json",
       {"scan", "--status", "--format", "json", "--wait", "0.5", "--timeout", "0.2", "--to",
        "10.0.0.255"}},
      {"show-mac", {"show", "00:1A:2B:3C:4D:5E", "--format=csv"}},
      {"set-network-static",
       {"set-network", "10.0.0.7", "--static", "--ip", "10.0.0.8", "--mask", "255.255.255.0",
        "--gateway", "10.0.0.1", "--verify"}},
      {"set-network-hostname", {"set-network", "clock-1", "--hostname", "Hall-East", "--dry-run"}},
      {"set-ntp",
       {"set-ntp", "--match", "hall-*", "--model", "digital", "--server", "1=10.77.0.200",
        "--server", "4=off", "--yes"}},
      {"zones-get", {"zones", "get", "World-Wall"}},
      {"zones-set", {"zones", "set", "World-Wall", "-", "--verify"}},
      {"reboot-all", {"reboot", "--all", "--yes", "--timeout", "3600"}},
      {"firmware-mode", {"firmware-mode", "--model", "zones", "--dry-run"}},
      {"help", {"--help"}},
      {"help-sub", {"set-ntp", "-h"}},
      {"wait-nan", {"scan", "--wait", "nan"}},
      {"timeout-nan", {"show", "--all", "--timeout=nan"}},
      {"wait-inf", {"scan", "--wait", "inf"}},
      {"wait-huge", {"scan", "--wait", "1e400"}},
      {"wait-negative-zero", {"scan", "--wait", "-0"}},
      {"wait-above", {"scan", "--wait", "3600.001"}},
      {"unknown-subcommand", {"bogus"}},
      {"bad-address", {"show", "300.1.2.3"}},
      {"empty-unit", {"show", ""}},
      // A check refuses as a monitoring plugin does: UNKNOWN, exit 3.
      {"check-refused", {"check", "--warning", "x"}},
      {"check-bad-option", {"check", "--bogus"}},
  };
  for (const auto& line : lines) Write(dir, line.first, Arguments(line.second));
}

// A switch byte (bit 0 --all, bit 1 one unit wanted, bits 2-3 the model),
// then the pattern and each unit name, NUL between them.
void Selectors(const fs::path& dir) {
  const std::pair<const char*, std::vector<std::string>> selections[] = {
      {"\x02", {"", "00:1a:2b:3c:4d:01"}},
      {"\x02", {"", "00-1A-2B-3C-4D-03"}},
      {"\x02", {"", "HALL-EAST"}},
      {"\x00", {"", "hall-east", "10.0.0.7", "10.0.0.1"}},
      {"\x02", {"", "0.0.0.0"}},
      {"\x00", {"", "10.0.0.256"}},
      {"\x01", {"t*"}},
      {"\x01", {"", "Twin"}},
      {"\x04", {"[!a-h]*"}},
      {"\x08", {"*"}},
      {"\x0e", {"\\[a-z\\]*"}},
      {"\x00", {"k?che"}},
      {"\x02", {"", ""}},
  };
  int n = 0;
  for (const auto& s : selections) {
    Bytes b(1, static_cast<std::uint8_t>(s.first[0]));
    const Bytes rest = Arguments(s.second);
    b.insert(b.end(), rest.begin(), rest.end());
    Write(dir, "selection-" + std::to_string(++n), b);
  }
}

}  // namespace

// The replies target: a unit count and each unit's address (an index into
// the target's pool: 10.0.0.1, .2, .3, 0.0.0.0, 255.255.255.255, 10.0.0.4;
// bit 4 long-form software), then events: 0 + 4*delay a status reply and
// 1 + 4*delay a zone table (bit 7 of the source byte: the long form) from a
// source of the pool (6 and 7: addresses nobody announced), each arriving
// after that many more questions; 2 a status question to a mask of units;
// 3 a zone question to one.
void Replies(const fs::path& dir) {
  // Two units at one address and one at 0.0.0.0: a reply from the shared
  // address, queued, in the window and late, and one from a stranger.
  Write(dir, "shared-and-broadcast",
        {2, 0x10, 0x10, 0x13, 0x00, 0, 0x04, 0, 0x08, 6, 2, 0x07, 2, 0x07});
  // A display asked for its table, with its old table queued before the
  // question and a new one after, then one of the other form.
  Write(dir, "old-table-then-new", {0, 0x10, 0x01, 0x80, 0x05, 0x80, 3, 0, 0x05, 0x00, 3, 0});
  // Units with addresses of their own answering each other's questions
  // late.
  Write(dir, "late-replies", {3, 0x10, 0x11, 0x12, 0x08, 1, 0x04, 0, 2, 0x01, 0x0C, 2, 2, 0x06});
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  Datagrams(root / "datagrams");
  Address(root / "address");
  NarrowText(root / "narrow_text");
  Fleet(root / "fleet");
  ZonesDocuments(root / "zones_document");
  CommandLine(root / "command_line");
  Selectors(root / "selectors");
  Replies(root / "replies");
  return 0;
}
