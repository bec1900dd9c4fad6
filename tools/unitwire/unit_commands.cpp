// SPDX-License-Identifier: MIT

#include "tools/unitwire/unit_commands.h"

#include <algorithm>
#include <cstring>

#include "protocol/catalogue.h"

namespace tesk::unitwire {
namespace {

// Turns the raw bytes of a program-to-unit datagram into named fields, with the message catalogue
// deciding which types and lengths count. The DecodeSet functions first pass their datagram
// through Is, which settles the length against CommandLength before it reads the type; after that
// they read fixed offsets with no further checks. CommandLength answers 0 for a type no unit
// takes, and the minimum size keeps an empty datagram from matching that 0.
bool Is(const std::uint8_t* data, std::size_t length, std::uint16_t type) {
  return data != nullptr && length == CommandLength(type) && length >= kShortCommandSize &&
         ReadU16(data + kTypeOffset) == type;
}

}  // namespace

std::size_t CommandLength(std::uint16_t type) {
  // The messages that travel from a unit to the program mean nothing to a
  // unit that hears one (the tool's own traffic, or another unit's).
  const MessageKind* kind = FindMessage(type);
  // A unit-to-program type gets the same 0 as an unknown one, although IsCatalogued answers true
  // for it.
  return kind && kind->direction != Direction::kUnitToProgram ? kind->length : 0;
}

bool IsCatalogued(std::uint16_t type) { return FindMessage(type) != nullptr; }

const char* MessageName(std::uint16_t type) {
  const MessageKind* kind = FindMessage(type);
  return kind ? kind->name : "unknown";
}

// Tests the size but not the type, so an uncatalogued datagram can still yield an identifier.
std::optional<UnitId> CommandUnitId(const std::uint8_t* data, std::size_t length) {
  if (data == nullptr || length < kShortCommandSize) return std::nullopt;
  UnitId id;
  std::copy_n(data + header::kUnitIdOffset, id.size(), id.begin());
  return id;
}

std::optional<SetNetworkFields> DecodeSetNetwork(const std::uint8_t* data, std::size_t length) {
  if (!Is(data, length, MSG_SET_NETWORK)) return std::nullopt;
  SetNetworkFields f;
  // The cast turns 0xFFFFFFFF into -1.
  f.ipMode = static_cast<std::int32_t>(ReadU32(data + set_network::kIpMode));
  f.address = ReadAddress(data + set_network::kAddress);
  f.subnet = ReadAddress(data + set_network::kSubnet);
  f.gateway = ReadAddress(data + set_network::kGateway);
  const std::uint8_t* name = data + set_network::kHostName;
  // Without a NUL the search stops at the field's end, so a name that fills the field is kept
  // whole.
  const std::uint8_t* end = std::find(name, name + set_network::kHostNameSize, 0);
  f.hostName.assign(name, end);
  return f;
}

std::optional<SetNtpFields> DecodeSetNtp(const std::uint8_t* data, std::size_t length) {
  if (!Is(data, length, MSG_SET_NTP)) return std::nullopt;
  SetNtpFields f;
  for (std::size_t k = 0; k < f.size(); ++k) {
    const std::uint8_t* e = data + set_ntp::EntryOffset(k);
    f[k].addressMode = e[set_ntp::kEntryAddressMode];
    f[k].enabled = e[set_ntp::kEntryEnabled];
    f[k].address = ReadAddress(e + set_ntp::kEntryAddress);
  }
  return f;
}

std::optional<ZoneTableFields> DecodeSetZones(const std::uint8_t* data, std::size_t length) {
  const bool isLong = Is(data, length, MSG_SET_ZONES_LONG);
  if (!isLong && !Is(data, length, MSG_SET_ZONES)) return std::nullopt;
  ZoneTableFields f;
  f.longForm = isLong;
  f.pageCountByte = data[zones::kPageCount];
  f.holdTimeByte = data[zones::kHoldTime];
  f.zonesPerPageByte = data[zones::kZonesPerPage];
  const std::size_t count = isLong ? zones::kLongCount : zones::kShortCount;
  f.zones.resize(count);
  for (std::size_t j = 0; j < count; ++j) {
    const std::uint8_t* e = data + zones::EntryOffset(j);
    ZoneFields& z = f.zones[j];
    z.location = e[zones::kEntryLocation];
    z.flags = e[zones::kEntryFlags];
    // Kept as sent: it can be up to 255 while legend holds 12 bytes, so users of it must bound it.
    z.legendLength = e[zones::kEntryLegendLength];
    std::copy_n(e + zones::kEntryLegend, z.legend.size(), z.legend.begin());
  }
  return f;
}

}  // namespace tesk::unitwire
