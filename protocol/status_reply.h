// SPDX-License-Identifier: MIT

// Decoding of the status reply: synchronisation source and NTP server state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "protocol/messages.h"

namespace tesk {

struct NtpServerInfo {
  std::uint8_t addressMode = 0;
  std::uint8_t enabled = 0;
  std::uint8_t status = 0;
  std::uint8_t lockState = 0;
  std::uint32_t address = 0;  // network order as held
};

struct StatusInfo {
  std::uint8_t syncSource = 0;
  std::uint8_t locked = 0;
  std::array<NtpServerInfo, status::kServerCount> servers{};
};

// Reads a status block. Empty unless `size` is exactly the status size.
std::optional<StatusInfo> DecodeStatus(const std::uint8_t* data, std::size_t size);

}  // namespace tesk
