// SPDX-License-Identifier: MIT

#include "protocol/status_reply.h"

namespace tesk {

// Copies a status block's bytes into a StatusInfo without judging their values, so an unknown mode
// or state reaches the caller as sent. The null and size check comes first because the reads by
// offset after it have no bounds check.
std::optional<StatusInfo> DecodeStatus(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size != kStatusSize) return std::nullopt;
  StatusInfo info;
  info.syncSource = data[status::kSyncSource];
  info.locked = data[status::kLocked];
  for (std::size_t k = 0; k < status::kServerCount; ++k) {
    const std::uint8_t* entry = data + status::ServerOffset(k);
    NtpServerInfo& server = info.servers[k];
    server.addressMode = entry[status::kServerAddressMode];
    server.enabled = entry[status::kServerEnabled];
    server.status = entry[status::kServerStatus];
    server.lockState = entry[status::kServerLockState];
    server.address = ReadAddress(entry + status::kServerAddress);
  }
  return info;
}

}  // namespace tesk
