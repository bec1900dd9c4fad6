// SPDX-License-Identifier: MIT

// Commands as a unit reads them: the unit's side of every program-to-unit
// datagram, decoded into named fields.
//
// The counterpart of unit_blocks.h: together they are the one place where the
// unit's end of the wire is written down. The simulator and the tests that
// look at what the tool sent both decode through here; which types and
// lengths a unit takes comes from the tool's own message catalogue.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "protocol/messages.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk::unitwire {

// The length that a program-to-unit datagram of this type must have, or 0
// for a type that no unit accepts.
std::size_t CommandLength(std::uint16_t type);

// Whether the type is in the message catalogue, in either direction.
bool IsCatalogued(std::uint16_t type);

// The message name of a type ("MSG_REBOOT"), or "unknown".
const char* MessageName(std::uint16_t type);

// The unit identifier a command carries in bytes 4-15; empty when the
// datagram is shorter than the command header.
std::optional<UnitId> CommandUnitId(const std::uint8_t* data, std::size_t length);

struct SetNetworkFields {
  std::int32_t ipMode = 0;  // -1 when the operator chose no mode
  std::uint32_t address = 0;
  std::uint32_t subnet = 0;
  std::uint32_t gateway = 0;
  std::string hostName;  // raw bytes up to the first NUL or the end of the field
};

struct SetNtpEntryFields {
  std::uint8_t addressMode = 0;
  std::uint8_t enabled = 0;
  std::uint32_t address = 0;
};

using SetNtpFields = std::array<SetNtpEntryFields, set_ntp::kEntryCount>;

// Each decoder reads a datagram of exactly its type and length, and is empty
// for anything else.
std::optional<SetNetworkFields> DecodeSetNetwork(const std::uint8_t* data, std::size_t length);
std::optional<SetNtpFields> DecodeSetNtp(const std::uint8_t* data, std::size_t length);
// Types 71 (604 bytes, 16 zones) and 72 (1052 bytes, 30 zones, with page
// count and hold time). Zone entries are taken as sent, legend bytes and all.
std::optional<ZoneTableFields> DecodeSetZones(const std::uint8_t* data, std::size_t length);

}  // namespace tesk::unitwire
