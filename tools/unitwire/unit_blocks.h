// SPDX-License-Identifier: MIT

// Datagrams as a unit sends them, built field by field.
//
// The builders write the unit's side of the wire (announce, status reply,
// zone tables) from named fields. The unit simulator sends what they build;
// tests hand the same bytes to the tool's decoders, or deliver them to the
// frame as the listener would.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/messages.h"

namespace tesk::unitwire {

using Bytes = std::vector<std::uint8_t>;

// Address value from four octets, first octet first on the wire.
std::uint32_t Ip(int a, int b, int c, int d);
// The dotted text of such a value ("10.77.0.1").
std::string IpText(std::uint32_t address);

struct AnnounceFields {
  std::array<std::uint8_t, 6> mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  std::string hostName = "clock-1";  // raw bytes; up to 32 are written
  std::uint32_t address = Ip(192, 168, 1, 20);
  std::uint32_t subnet = Ip(255, 255, 255, 0);
  std::uint32_t gateway = Ip(192, 168, 1, 1);
  UnitId unitId{0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24, 0x31, 0x32, 0x33, 0x34};
  std::uint32_t deviceType = 0x00020000;
  std::uint16_t bootloaderVersion = 0x0103;
  std::uint16_t softwareVersion = 0x0254;
  std::uint16_t timeZoneVersion = 0x0110;
  std::uint8_t ipMode = 1;
  bool shortForm = false;  // the 76-byte form, without versions and IP mode
};

struct NtpServerFields {
  std::uint8_t addressMode = 0;
  std::uint8_t enabled = 0;
  std::uint8_t status = 0;
  std::uint8_t lockState = 0;
  std::uint32_t address = 0;
};

struct StatusFields {
  std::uint8_t syncSource = 1;
  std::uint8_t locked = 1;
  std::array<NtpServerFields, 4> servers{};
};

struct ZoneFields {
  std::uint8_t location = 0;
  std::uint8_t flags = 0;
  std::uint8_t legendLength = 0;
  std::array<std::uint8_t, 12> legend{};
};

struct ZoneTableFields {
  bool longForm = true;
  std::uint8_t pageCountByte = 1;
  std::uint8_t holdTimeByte = 10;
  std::uint8_t zonesPerPageByte = 9;
  std::vector<ZoneFields> zones;  // up to 16 or 30; missing zones are zero
};

Bytes AnnounceBytes(const AnnounceFields& fields);    // 84 or 76 bytes
Bytes StatusBytes(const StatusFields& fields);        // 392 bytes
Bytes ZoneTableBytes(const ZoneTableFields& fields);  // 604 or 1052 bytes

// Legend bytes from text (up to 12 bytes, zero-filled).
std::array<std::uint8_t, 12> Legend(const std::string& text);

}  // namespace tesk::unitwire
