// SPDX-License-Identifier: MIT

// What one run of teskctl is asked to do, as the command line gives it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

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
  kBackup,
  kDiff,
  kRestore
};

enum class Format { kTable, kJson, kCsv };

// Exit codes a script branches on.
constexpr int kExitDone = 0;        // every unit done, and verified where asked
constexpr int kExitUnitFailed = 1;  // some unit failed, was refused or did not answer
constexpr int kExitUsage = 2;       // a usage or input error: nothing was sent

struct Invocation {
  Command command = Command::kScan;
  Selection selection;
  Format format = Format::kTable;
  std::chrono::milliseconds wait{2000};     // how long a scan collects announces
  std::chrono::milliseconds timeout{1000};  // how long a unit has to answer a question
  std::vector<std::uint32_t> targets;       // --to; empty: the limited broadcast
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
  // backup, diff and restore
  std::string outputFile;   // backup -o; empty: standard output
  std::string backupFile;   // the document diff and restore read
  bool onlyNetwork = true;  // restore --only: the sets it may send
  bool onlyNtp = true;
  bool onlyZones = true;
  std::vector<std::pair<std::string, std::string>> restoreAs;  // --as OLD-MAC=NEW-MAC
};

}  // namespace tesk::ctl
