// SPDX-License-Identifier: MIT

// The zone values of a world time zone display, as the record keeps them
// between the unit's reply, the time zone dialog and the set command
// (protocol/set_zones.h builds it; protocol/zone_rules.h says what each form
// carries).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/messages.h"

namespace tesk {

struct ZoneTable {
  static constexpr std::size_t kZones = zones::kLongCount;

  std::uint16_t zonesPerPageCode = 0;  // zones on one page, minus one (0-15)
  std::uint8_t pageCount = zones::kDefaultPageCount;
  std::uint8_t holdTime = zones::kDefaultHoldTime;
  std::array<std::uint8_t, kZones> location{};
  std::array<std::uint8_t, kZones> flags{};
  std::array<std::uint8_t, kZones> legendLength{};
  std::array<std::array<std::uint8_t, zones::kLegendFieldSize>, kZones> legend{};

  // Decode a reply of exactly the short (604) or long (1052) size; a block of
  // any other size is left unread and false is returned. The short form
  // leaves page count, hold time and zones 16-29 as they were.
  bool LoadShort(const std::uint8_t* data, std::size_t size);
  bool LoadLong(const std::uint8_t* data, std::size_t size);
  // The one of the two that `longForm` names, as a unit's software picks it.
  bool Load(const std::uint8_t* data, std::size_t size, bool longForm) {
    return longForm ? LoadLong(data, size) : LoadShort(data, size);
  }
};

}  // namespace tesk
