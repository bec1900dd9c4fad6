/*
 * Decodes command messages from raw bytes into plain fields, so that tests can compare what was
 * sent. One table gives each message type its exact length and name, and both the lookups and the
 * decoders rest on it. A decoder first has type and length checked against that table and returns
 * nullopt on a mismatch; only then does it read at fixed offsets. Nothing here keeps state between
 * calls.
 */
#include "tests/support/unit_commands.h"

#include <algorithm>
#include <cstring>

namespace tesk::test {
namespace {

struct CommandKind {
  std::uint16_t type;
  std::size_t length;  // 0: the type exists, but no unit accepts it
  const char* name;
};

// Every type of the catalogue. Those that travel from a unit to the program
// have no length here: a unit that hears one (the tool's own traffic, or
// another unit's) has nothing to do with it.
constexpr CommandKind kKinds[] = {
    {MSG_ANNOUNCE, 0, "MSG_ANNOUNCE"},
    {MSG_DISCOVER, kDiscoverSize, "MSG_DISCOVER"},
    {MSG_SET_NETWORK, kSetNetworkSize, "MSG_SET_NETWORK"},
    {MSG_GET_STATUS, kShortCommandSize, "MSG_GET_STATUS"},
    {MSG_STATUS, 0, "MSG_STATUS"},
    {MSG_SET_NTP, kSetNtpSize, "MSG_SET_NTP"},
    {MSG_GET_ZONES, kShortCommandSize, "MSG_GET_ZONES"},
    {MSG_ZONE_TABLE, 0, "MSG_ZONE_TABLE"},
    {MSG_GET_ZONES_LONG, kShortCommandSize, "MSG_GET_ZONES_LONG"},
    {MSG_ZONE_TABLE_LONG, 0, "MSG_ZONE_TABLE_LONG"},
    {MSG_SET_ZONES, kZoneTableSize, "MSG_SET_ZONES"},
    {MSG_SET_ZONES_LONG, kZoneTableLongSize, "MSG_SET_ZONES_LONG"},
    {MSG_FIRMWARE_MODE, kShortCommandSize, "MSG_FIRMWARE_MODE"},
    {MSG_REBOOT, kShortCommandSize, "MSG_REBOOT"},
};

// Null for a type outside the table; otherwise a pointer into static data, which stays valid.
const CommandKind* Find(std::uint16_t type) {
  for (const CommandKind& k : kKinds) {
    if (k.type == type) return &k;
  }
  return nullptr;
}

// The minimum length matters for types listed with length 0: an empty message would equal that
// length, and the type would then be read past its end. The length tests must stay ahead of
// ReadU16 for the same reason.
bool Is(const std::uint8_t* data, std::size_t length, std::uint16_t type) {
  return data != nullptr && length == CommandLength(type) && length >= kShortCommandSize &&
         ReadU16(data + kTypeOffset) == type;
}

}  // namespace

// 0 has two meanings: MSG_STATUS gives 0 because no unit accepts it, and an unlisted type gives 0
// as well. IsCatalogued tells them apart.
std::size_t CommandLength(std::uint16_t type) {
  const CommandKind* k = Find(type);
  return k ? k->length : 0;
}

bool IsCatalogued(std::uint16_t type) { return Find(type) != nullptr; }

const char* MessageName(std::uint16_t type) {
  const CommandKind* k = Find(type);
  return k ? k->name : "unknown";
}

// Checks the length but not the type, so it also yields the id field of messages the decoders
// below refuse.
std::optional<UnitId> CommandUnitId(const std::uint8_t* data, std::size_t length) {
  if (data == nullptr || length < kShortCommandSize) return std::nullopt;
  UnitId id;
  std::copy_n(data + header::kUnitIdOffset, id.size(), id.begin());
  return id;
}

std::optional<SetNetworkFields> DecodeSetNetwork(const std::uint8_t* data, std::size_t length) {
  if (!Is(data, length, MSG_SET_NETWORK)) return std::nullopt;
  SetNetworkFields f;
  // Read unsigned, then taken as signed: 0xFFFFFFFF becomes -1.
  f.ipMode = static_cast<std::int32_t>(ReadU32(data + set_network::kIpMode));
  f.address = ReadAddress(data + set_network::kAddress);
  f.subnet = ReadAddress(data + set_network::kSubnet);
  f.gateway = ReadAddress(data + set_network::kGateway);
  const std::uint8_t* name = data + set_network::kHostName;
  // The name ends at the first zero byte and whatever follows is ignored. A field filled to the
  // last byte has no terminator; find then returns its end and all kHostNameSize bytes are kept.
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
  // Both forms share the header and entry offsets and differ in type, length and number of zones,
  // so one decoder serves them.
  const bool isLong = Is(data, length, MSG_SET_ZONES_LONG);
  if (!isLong && !Is(data, length, MSG_SET_ZONES)) return std::nullopt;
  ZoneTableFields f;
  f.longForm = isLong;
  f.pageCountByte = data[zones::kPageCount];
  f.holdTimeByte = data[zones::kHoldTime];
  f.zonesPerPageByte = data[zones::kZonesPerPage];
  // The count follows from the message type, whose length has been checked, and not from the page
  // bytes in the message, which could claim more zones than it holds.
  const std::size_t count = isLong ? zones::kLongCount : zones::kShortCount;
  f.zones.resize(count);
  for (std::size_t j = 0; j < count; ++j) {
    const std::uint8_t* e = data + zones::EntryOffset(j);
    ZoneFields& z = f.zones[j];
    z.location = e[zones::kEntryLocation];
    z.flags = e[zones::kEntryFlags];
    // Kept as sent, without comparing it to legend.size(); the whole legend field is copied
    // whatever it says, so tests can also see the bytes beyond that length.
    z.legendLength = e[zones::kEntryLegendLength];
    std::copy_n(e + zones::kEntryLegend, z.legend.size(), z.legend.begin());
  }
  return f;
}

}  // namespace tesk::test
