// SPDX-License-Identifier: MIT

// Wire layout of every unit datagram: type codes, sizes and byte offsets.
//
// This is the one place where a position in a datagram is written down.
// Encoders and decoders elsewhere refer to these names only. Integers on the
// wire are little-endian; IPv4 addresses travel as four bytes in network
// order and are kept as opaque 32-bit values exactly as received.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tesk {

constexpr std::uint16_t kUnitPort = 11110;

// Message types (bytes 0-1 of every datagram).
enum MessageType : std::uint16_t {
  MSG_ANNOUNCE = 1,
  MSG_DISCOVER = 3,
  MSG_SET_NETWORK = 5,
  MSG_GET_STATUS = 49,
  MSG_STATUS = 50,
  MSG_SET_NTP = 55,
  MSG_GET_ZONES = 65,
  MSG_ZONE_TABLE = 66,
  MSG_GET_ZONES_LONG = 67,
  MSG_ZONE_TABLE_LONG = 68,
  MSG_SET_ZONES = 71,
  MSG_SET_ZONES_LONG = 72,
  MSG_FIRMWARE_MODE = 102,
  MSG_REBOOT = 119,
};

// Datagram sizes.
constexpr std::size_t kShortCommandSize = 16;  // the command header alone
constexpr std::size_t kDiscoverSize = 76;
constexpr std::size_t kAnnounceShortSize = 76;
constexpr std::size_t kAnnounceSize = 84;  // long form; every short form is widened to it
constexpr std::size_t kStatusSize = 392;
constexpr std::size_t kSetNetworkSize = 266;
constexpr std::size_t kSetNtpSize = 320;
constexpr std::size_t kZoneTableSize = 604;       // short form, 16 zones
constexpr std::size_t kZoneTableLongSize = 1052;  // long form, 30 zones

// The listener receives into a buffer of one Ethernet payload; anything longer
// than the largest accepted type arrives cut to this size and is dropped.
constexpr std::size_t kReceiveBufferSize = 1500;

// The socket receive buffer asked for on the unit port. The default holds
// about 256 small datagrams, and a burst of announces after a discovery, or
// of status replies, overruns it while the receiver is busy. The system may
// grant less.
constexpr int kReceiveBufferRequest = 4 * 1024 * 1024;

// Every datagram.
constexpr std::size_t kTypeOffset = 0;

// Command header: the first 16 bytes of every command to one unit.
namespace header {
constexpr std::size_t kUnitIdOffset = 4;  // three 32-bit words, copied from the announce
constexpr std::size_t kUnitIdSize = 12;
}  // namespace header

// Announce, long form.
namespace announce {
constexpr std::size_t kMac = 2;
constexpr std::size_t kMacSize = 6;
constexpr std::size_t kHostName = 8;
constexpr std::size_t kHostNameSize = 32;
constexpr std::size_t kAddress = 40;
constexpr std::size_t kSubnet = 44;
constexpr std::size_t kGateway = 48;
constexpr std::size_t kUnitId = 52;  // 12 bytes: the unit identifier every command carries back
constexpr std::size_t kDeviceType = 68;
constexpr std::size_t kBootloaderVersion = 76;
constexpr std::size_t kSoftwareVersion = 78;
constexpr std::size_t kTimeZoneVersion = 80;
constexpr std::size_t kIpMode = 82;

// Software versions that change what a unit speaks.
constexpr std::uint16_t kIpModeReportedVersion = 0x01B6;  // 438: byte 82 is meaningful
constexpr std::uint16_t kLongZoneFormVersion = 0x0254;    // 596, shown 2.54

// A unit is a time zone display when the upper 16 bits of its device type
// word hold exactly this class; the lower 16 bits play no part.
constexpr std::uint32_t kZoneDisplayClass = 0x0001;  // upper 16 bits of the word

// The one device type word whose units never show their NTP server states,
// even when they synchronise by NTP. The whole word is compared: a master
// clock of the same variant (0x00020408) still shows them.
constexpr std::uint32_t kNoNtpServersDeviceType = 0x00000408;
}  // namespace announce

// Status reply.
namespace status {
constexpr std::size_t kSyncSource = 16;
constexpr std::size_t kLocked = 19;
constexpr std::size_t kFirstServer = 40;
constexpr std::size_t kServerSize = 88;
constexpr std::size_t kServerCount = 4;

// Offsets inside one server entry.
constexpr std::size_t kServerAddressMode = 0;
constexpr std::size_t kServerEnabled = 1;
constexpr std::size_t kServerStatus = 2;
constexpr std::size_t kServerLockState = 3;
constexpr std::size_t kServerAddress = 24;

constexpr std::uint8_t kSyncSourceNtp = 1;

constexpr std::size_t ServerOffset(std::size_t k) { return kFirstServer + kServerSize * k; }
}  // namespace status

// Set network.
namespace set_network {
constexpr std::size_t kIpMode = 48;  // signed 32-bit
constexpr std::size_t kAddress = 52;
constexpr std::size_t kSubnet = 56;
constexpr std::size_t kGateway = 60;
constexpr std::size_t kHostName = 138;
constexpr std::size_t kHostNameSize = 32;
}  // namespace set_network

// Set NTP servers.
namespace set_ntp {
constexpr std::size_t kFirstEntry = 48;
constexpr std::size_t kEntrySize = 68;
constexpr std::size_t kEntryCount = 4;
constexpr std::size_t kEntryAddressMode = 0;  // always written as 0
constexpr std::size_t kEntryEnabled = 1;
constexpr std::size_t kEntryAddress = 4;

constexpr std::size_t EntryOffset(std::size_t k) { return kFirstEntry + kEntrySize * k; }
}  // namespace set_ntp

// Zone tables: replies 66/68 and sets 71/72 share one layout.
namespace zones {
constexpr std::size_t kPageCount = 56;     // long form only, low four bits
constexpr std::size_t kHoldTime = 57;      // long form only
constexpr std::size_t kZonesPerPage = 58;  // reply only, low four bits = zones per page - 1
constexpr std::size_t kFirstEntry = 92;
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kShortCount = 16;
constexpr std::size_t kLongCount = 30;

// Offsets inside one zone entry.
constexpr std::size_t kEntryLocation = 0;
constexpr std::size_t kEntryFlags = 16;
constexpr std::size_t kEntryLegendLength = 17;
constexpr std::size_t kEntryLegend = 20;

constexpr std::size_t kLegendFieldSize = 12;
constexpr std::size_t kLegendMaxLength = 10;
constexpr std::uint8_t kSentFlagsMask = 0x03;
constexpr std::uint8_t kCalendarFlag = 0x01;
constexpr std::uint8_t kShortLegendMask = 0x7F;  // short-form units take 7-bit legends
constexpr std::uint8_t kLongLegendMask = 0xFF;   // the long form sends them unchanged

constexpr std::uint8_t kPageCountMask = 0x0F;     // byte 56: the low four bits
constexpr std::uint8_t kZonesPerPageMask = 0x0F;  // byte 58: the low four bits
// A legend length byte is taken modulo this, so it never exceeds the
// longest legend; the field's bytes from that length on are zero.
constexpr std::uint8_t kLegendLengthModulus = kLegendMaxLength + 1;

constexpr std::uint8_t kMinPageCount = 1;
constexpr std::uint8_t kMaxPageCount = 3;
constexpr std::uint8_t kDefaultPageCount = 1;
constexpr std::uint8_t kMinHoldTime = 1;
constexpr std::uint8_t kMaxHoldTime = 20;
constexpr std::uint8_t kDefaultHoldTime = 10;

constexpr std::size_t EntryOffset(std::size_t j) { return kFirstEntry + kEntrySize * j; }
static_assert(EntryOffset(kShortCount) == kZoneTableSize, "short zone table size");
static_assert(EntryOffset(kLongCount) == kZoneTableLongSize, "long zone table size");
}  // namespace zones

static_assert(status::ServerOffset(status::kServerCount) == kStatusSize, "status size");
static_assert(set_ntp::EntryOffset(set_ntp::kEntryCount) == kSetNtpSize, "set NTP size");
static_assert(set_network::kHostName + set_network::kHostNameSize + 96 == kSetNetworkSize,
              "set network size");

// Little-endian and raw reads and writes. Callers pass offsets that the
// layout above guarantees to lie inside the block; the sizes are fixed per
// message type, and screening admits only blocks of exactly those sizes.
inline std::uint16_t ReadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void WriteU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void WriteU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// An IPv4 address as held: its four bytes in memory order are the four
// octets of the dotted text, first octet first.
inline std::uint32_t ReadAddress(const std::uint8_t* p) {
  std::uint32_t a;
  std::memcpy(&a, p, sizeof a);
  return a;
}
inline void WriteAddress(std::uint8_t* p, std::uint32_t a) { std::memcpy(p, &a, sizeof a); }

// The three identifier words of a unit, as they appear in its announce.
using UnitId = std::array<std::uint8_t, header::kUnitIdSize>;

// Zero-fills `buffer` (of `size` bytes, at least 16) and writes the command
// header: the type, two zero bytes and the unit identifier.
void WriteCommandHeader(std::uint8_t* buffer, std::size_t size, std::uint16_t type,
                        const UnitId& unit);

// The 16-byte short command of the given type for one unit.
std::array<std::uint8_t, kShortCommandSize> BuildShortCommand(std::uint16_t type,
                                                              const UnitId& unit);

// The 76-byte discovery request: type 3, all other bytes zero.
std::array<std::uint8_t, kDiscoverSize> BuildDiscoverRequest();

}  // namespace tesk
