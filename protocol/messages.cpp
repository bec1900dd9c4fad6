// SPDX-License-Identifier: MIT

#include "protocol/messages.h"

namespace tesk {

void WriteCommandHeader(std::uint8_t* buffer, std::size_t size, std::uint16_t type,
                        const UnitId& unit) {
  std::memset(buffer, 0, size);
  WriteU16(buffer + kTypeOffset, type);
  std::memcpy(buffer + header::kUnitIdOffset, unit.data(), unit.size());
}

std::array<std::uint8_t, kShortCommandSize> BuildShortCommand(std::uint16_t type,
                                                              const UnitId& unit) {
  std::array<std::uint8_t, kShortCommandSize> command;
  WriteCommandHeader(command.data(), command.size(), type, unit);
  return command;
}

std::array<std::uint8_t, kDiscoverSize> BuildDiscoverRequest() {
  std::array<std::uint8_t, kDiscoverSize> request{};
  WriteU16(request.data() + kTypeOffset, MSG_DISCOVER);
  return request;
}

}  // namespace tesk
