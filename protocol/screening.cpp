// SPDX-License-Identifier: MIT

#include "protocol/screening.h"

#include "protocol/messages.h"

namespace tesk {

Screened Screen(const std::uint8_t* data, std::size_t length) {
  Screened result;
  if (data == nullptr || length < kShortCommandSize) return result;
  const MessageKind* kind = FindMessage(ReadU16(data + kTypeOffset));
  if (kind == nullptr || kind->direction != Direction::kUnitToProgram) return result;
  if (length != kind->length && (kind->shortLength == 0 || length != kind->shortLength)) {
    return result;
  }
  // Zero-filled, so a short announce reads as a long one with no versions.
  result.block = Block::CopyOf(data, length, kind->length);
  if (result.block) {
    result.kind = kind;
    result.eventId = kind->eventId;
  }
  return result;
}

}  // namespace tesk
