#include "ui/send_unit_command.h"

#include "protocol/transport.h"

namespace tesk {

bool SendUnitCommand(const UnitCommand& command) {
  const std::uint8_t* data = command.bytes.data();
  switch (command.type) {
    case MSG_GET_STATUS:
    case MSG_GET_ZONES:
    case MSG_GET_ZONES_LONG:
      return Send16(data, command.address);
    case MSG_SET_NTP:
      return Send320(data, command.address);
    case MSG_SET_ZONES:
      return Send604(data, command.address);
    case MSG_SET_ZONES_LONG:
      return Send1052(data, command.address);
    default:
      // Set network, reboot and firmware mode; a unit that reported no
      // address of its own is reached by broadcast.
      return SendVariable(command.address, data, command.bytes.size());
  }
}

}  // namespace tesk
