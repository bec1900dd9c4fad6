// SPDX-License-Identifier: MIT

// The fleet's settings as one JSON document, which `backup` writes and
// `diff` and `restore` read back. It is meant to be kept in version control
// and edited by hand, so its keys come in one fixed order, units one per MAC
// in MAC order:
//
//   {"schema": "tesk-fleet-backup", "version": 1, "units": [
//     {"mac": "00:1A:2B:3C:4D:5E", "complete": true, "missing": [],
//      "identity": {"hostName": ..., "model": ..., "software": "2.54",
//                   "identifier": "24 hex digits"},
//      "network": {"ipMode": 0 | 1 | 2 | ... | null, "hostName": ...,
//                  "address": "10.0.0.5", "mask": ..., "gateway": ...},
//      "ntp": [{"enabled": true, "addressMode": 0, "address": ...} x 4] | null,
//      "zones": {"form": "short" | "long", "zonesPerPage": 4,
//                "pageCount": 2 | null, "holdTime": 8 | null,
//                "zones": [{"location": 1, "flags": 0, "legend": "LONDON"}, ...]}
//               | null}, ...]}
//
// Host names and legends are unit bytes written one character per byte
// (OneByteText), so 8-bit text comes back byte for byte. "missing" names
// what a unit did not answer ("status", "zones"); its section is null.
// "zones" is null for a unit that is not a time zone display. ipMode is
// null for software that does not report it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ctl/found_unit.h"
#include "ctl/unit_fields.h"
#include "protocol/messages.h"
#include "protocol/zone_table.h"

namespace tesk::ctl {

constexpr char kFleetBackupSchema[] = "tesk-fleet-backup";
constexpr int kFleetBackupVersion = 1;

// What a unit did not answer, as "missing" names it.
constexpr char kMissingStatus[] = "status";
constexpr char kMissingZones[] = "zones";

struct SavedServer {
  bool enabled = false;
  std::uint8_t addressMode = 0;
  std::uint32_t address = 0;  // network order, as the status reply holds it

  bool operator==(const SavedServer& o) const {
    return enabled == o.enabled && addressMode == o.addressMode && address == o.address;
  }
};

struct SavedZones {
  bool longForm = false;
  ZoneTable table;  // zones beyond the form's count, and the short form's page settings, unused
};

struct SavedUnit {
  std::array<std::uint8_t, announce::kMacSize> mac{};
  std::vector<std::string> missing;
  std::string identityHostName;  // as written; the network's is what is restored
  std::string model;
  std::string software;
  UnitId identifier{};
  std::optional<std::uint8_t> ipMode;
  Bytes hostName;  // the unit's bytes, up to the first NUL
  std::uint32_t address = 0;
  std::uint32_t mask = 0;
  std::uint32_t gateway = 0;
  std::optional<std::array<SavedServer, status::kServerCount>> ntp;
  std::optional<SavedZones> zones;

  bool Complete() const { return missing.empty(); }
};

struct FleetBackup {
  std::vector<SavedUnit> units;  // in MAC order once read or written
};

// What a scan, a status reply and a zone table hold of a unit: a status
// that did not come, or a display's zone table (`zones` empty), is named in
// "missing".
SavedUnit SaveUnit(const FoundUnit& unit, const std::optional<SavedZones>& zones);

// "00:1A:2B:3C:4D:5E"
std::string MacOf(const SavedUnit& unit);

// One unit's object of the document.
Json SavedUnitJson(const SavedUnit& unit);

Json FleetBackupDocument(const FleetBackup& backup);
// The document as it is written: two-space indent, a newline at the end.
std::string FleetBackupText(const FleetBackup& backup);

// Reads a document; on a fault returns false with `error` one line naming
// the file, the unit, the field and the reason, every value quoted from the
// file made printable.
bool ReadFleetBackup(const std::string& text, const std::string& fileName, FleetBackup* backup,
                     std::string* error);

}  // namespace tesk::ctl
