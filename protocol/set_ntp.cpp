// SPDX-License-Identifier: MIT

#include "protocol/set_ntp.h"

namespace tesk {

static_assert(set_ntp::kEntryCount == status::kServerCount,
              "a set entry for every server the status reply reports");

NtpServerSettings NtpServersFromStatus(const StatusInfo& status) {
  NtpServerSettings servers;
  for (std::size_t k = 0; k < servers.size(); ++k) {
    servers[k].enabled = status.servers[k].enabled;
    servers[k].address = status.servers[k].address;
  }
  return servers;
}

std::array<std::uint8_t, kSetNtpSize> BuildSetNtp(const UnitId& unit,
                                                  const NtpServerSettings& servers) {
  std::array<std::uint8_t, kSetNtpSize> d;
  WriteCommandHeader(d.data(), d.size(), MSG_SET_NTP, unit);
  for (std::size_t k = 0; k < servers.size(); ++k) {
    std::uint8_t* entry = &d[set_ntp::EntryOffset(k)];
    entry[set_ntp::kEntryAddressMode] = 0;
    entry[set_ntp::kEntryEnabled] = servers[k].enabled != 0 ? 1 : 0;
    WriteAddress(entry + set_ntp::kEntryAddress, servers[k].address);
  }
  return d;
}

}  // namespace tesk
