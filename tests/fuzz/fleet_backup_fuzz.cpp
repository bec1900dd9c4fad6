// SPDX-License-Identifier: MIT

// Any text as a fleet backup document: the reader teskctl's diff and
// restore trust with a hand-edited file.
//
// Checked: reading never throws or crashes; a refused document gets one
// line naming where and why, with no control byte a terminal would act on,
// and leaves the backup it was to fill as it was; an accepted one, written
// out again, reads back to the very same text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ctl/fleet_backup.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using tesk::ctl::FleetBackup;
using tesk::ctl::FleetBackupText;
using tesk::ctl::ReadFleetBackup;
using tesk::fuzz::Fold;

bool Printable(const std::string& line) {
  for (const char c : line) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  FleetBackup backup;
  backup.units.resize(1);  // a refused document must leave it so
  std::string error;
  if (!ReadFleetBackup(text, "fuzz.json", &backup, &error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(error.rfind("fuzz.json: ", 0) == 0);
    FUZZ_CHECK(Printable(error));
    FUZZ_CHECK(backup.units.size() == 1);
    Fold(error.size());
    return 0;
  }
  const std::string written = FleetBackupText(backup);
  FleetBackup again;
  std::string second;
  FUZZ_CHECK(ReadFleetBackup(written, "written.json", &again, &second));
  FUZZ_CHECK(FleetBackupText(again) == written);
  FUZZ_CHECK(again.units.size() == backup.units.size());
  Fold(reinterpret_cast<const std::uint8_t*>(written.data()), written.size());
  return 0;
}
