// SPDX-License-Identifier: MIT

#include "protocol/send_command.h"

#include "protocol/catalogue.h"
#include "protocol/messages.h"
#include "protocol/transport.h"

namespace tesk {

bool SendCommand(std::uint16_t type, const std::uint8_t* data, std::size_t length,
                 std::uint32_t unitAddress) {
  const MessageKind* kind = FindMessage(type);
  // A fixed-length routine sends its own length from `data`: a shorter
  // buffer would be read past its end, a longer one cut without a word.
  if (kind == nullptr || kind->direction != Direction::kProgramToUnit || data == nullptr ||
      length != kind->length || ReadU16(data + kTypeOffset) != type) {
    return false;
  }
  switch (kind->routine) {
    case SendRoutine::kSend16:
      return Send16(data, unitAddress);
    case SendRoutine::kSend320:
      return Send320(data, unitAddress);
    case SendRoutine::kSend604:
      return Send604(data, unitAddress);
    case SendRoutine::kSend1052:
      return Send1052(data, unitAddress);
    case SendRoutine::kSendVariable:
      return SendVariable(unitAddress, data, length);
    case SendRoutine::kNone:
    case SendRoutine::kSendDiscovery:
      break;  // not a routine for one unit's command
  }
  return false;
}

}  // namespace tesk
