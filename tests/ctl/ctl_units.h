// SPDX-License-Identifier: MIT

// Units as teskctl holds them after a scan, built from the unit side's
// own announce and status builders.
#pragma once

#include <string>
#include <vector>

#include "ctl/found_unit.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk::test {

// The unit as screening and the scan would make it from these fields.
ctl::FoundUnit Found(const unitwire::AnnounceFields& fields);
ctl::FoundUnit Found(const unitwire::AnnounceFields& fields, const unitwire::StatusFields& status);

// A unit with this host name, last MAC byte (also its identifier's first
// byte), address 10.0.0.<last>, and device type.
unitwire::AnnounceFields Named(const std::string& hostName, std::uint8_t last,
                               std::uint32_t deviceType = 0x00020000);

}  // namespace tesk::test
