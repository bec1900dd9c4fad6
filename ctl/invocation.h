// SPDX-License-Identifier: MIT

// What one run of teskctl is asked to do, as the command line gives it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "ctl/check_rules.h"
#include "ctl/exporter.h"
#include "ctl/outgoing.h"
#include "ctl/selectors.h"

namespace tesk::ctl {

enum class Command {
  kScan,
  kShow,
  kSetNetwork,
  kSetNtp,
  kZonesGet,
  kZonesSet,
  kReboot,
  kFirmwareMode,
  // Watching the fleet: asks, never sets.
  kMetrics,
  kCheck,
  kExporter,
  kBackup,
  kDiff,
  kRestore
};

enum class Format { kTable, kJson, kCsv };

// Exit codes a script branches on.
constexpr int kExitDone = 0;        // every unit done, and verified where asked
constexpr int kExitUnitFailed = 1;  // some unit failed, was refused or did not answer
constexpr int kExitUsage = 2;       // a usage or input error: nothing was sent

// The most --max-units takes: past it a flood, not a plant.
constexpr std::size_t kMaxUnitsLimit = 1000000;

struct Invocation {
  Command command = Command::kScan;
  Selection selection;
  Format format = Format::kTable;
  std::chrono::milliseconds wait{2000};     // how long a scan collects announces
  std::chrono::milliseconds timeout{1000};  // how long a unit has to answer a question
  std::vector<std::uint32_t> targets;       // --to; empty: the limited broadcast
  std::size_t maxUnits = 10000;             // --max-units: the most units a scan keeps
  bool status = false;                      // scan --status
  bool dryRun = false;
  bool yes = false;
  bool verify = false;
  bool quiet = false;  // no progress and no notes on standard error: results and faults only
  NetworkChoice network;
  NtpChoice ntp;
  std::string zonesFile;
  bool otherUnit = false;  // zones set: the document may be another unit's
  bool waitBack = false;   // reboot: wait until each unit announces again

  // metrics and check
  std::string outputFile;  // metrics and backup -o: written atomically; empty: standard output
  std::string expectFile;  // check --expect-file: a fleet backup document
  CheckOptions check;
  Listen listen;                                // exporter --listen
  std::chrono::milliseconds minInterval{5000};  // exporter: the least time between two scans
  // backup, diff and restore
  std::string backupFile;   // the document diff and restore read
  bool onlyNetwork = true;  // restore --only: the sets it may send
  bool onlyNtp = true;
  bool onlyZones = true;
  std::vector<std::pair<std::string, std::string>> restoreAs;  // --as OLD-MAC=NEW-MAC
};

}  // namespace tesk::ctl
