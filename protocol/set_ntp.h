// SPDX-License-Identifier: MIT

// The set-NTP command: the four servers as a unit's status reply gives them,
// and the 320-byte datagram that replaces them.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/messages.h"
#include "protocol/status_reply.h"

namespace tesk {

struct NtpServerSetting {
  std::int32_t enabled = 0;   // 0 off, anything else on
  std::uint32_t address = 0;  // network order as held
};

using NtpServerSettings = std::array<NtpServerSetting, set_ntp::kEntryCount>;

// The servers a decoded status reply reports. The enabled byte is widened as
// it stands, so a unit's 7 stays 7 until the dialog reads it back.
NtpServerSettings NtpServersFromStatus(const StatusInfo& status);

// The whole datagram: each set entry carries address mode 0, the enabled
// flag as 1 or 0, and the address, which is sent for disabled servers too.
std::array<std::uint8_t, kSetNtpSize> BuildSetNtp(const UnitId& unit,
                                                  const NtpServerSettings& servers);

}  // namespace tesk
