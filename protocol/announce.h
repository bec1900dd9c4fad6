// SPDX-License-Identifier: MIT

// Decoding of the announce, the datagram with which a unit introduces itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "protocol/messages.h"

namespace tesk {

// What an 84-byte (long form) announce says, field by field, undecoded.
struct AnnounceInfo {
  std::array<std::uint8_t, announce::kMacSize> mac{};
  std::array<std::uint8_t, announce::kHostNameSize> hostName{};  // raw 8-bit field
  std::uint32_t address = 0;                                     // network order as held
  std::uint32_t subnet = 0;
  std::uint32_t gateway = 0;
  UnitId unitId{};
  std::uint32_t deviceType = 0;
  std::uint16_t bootloaderVersion = 0;
  std::uint16_t softwareVersion = 0;
  std::uint16_t timeZoneVersion = 0;
  std::uint8_t ipMode = 0;
};

// Reads an announce block. Empty unless `size` is exactly the long form's.
std::optional<AnnounceInfo> DecodeAnnounce(const std::uint8_t* data, std::size_t size);

// Whether the device type word names a time zone display: the upper 16 bits
// must be exactly 1 (class 1, bits 24-31 zero).
bool IsZoneDisplay(std::uint32_t deviceType);

// Whether the unit speaks the long zone table forms.
bool UsesLongZoneForm(std::uint16_t softwareVersion);

}  // namespace tesk
