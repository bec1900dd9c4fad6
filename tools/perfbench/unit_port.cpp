// SPDX-License-Identifier: MIT

#include "tools/perfbench/unit_port.h"

#include "protocol/messages.h"

namespace tesk::bench {

// The length is tested first, so the type is read only from datagrams of either announce size.
bool IsAnnounce(const std::uint8_t* data, ssize_t length) {
  return (length == static_cast<ssize_t>(kAnnounceSize) ||
          length == static_cast<ssize_t>(kAnnounceShortSize)) &&
         ReadU16(data + kTypeOffset) == MSG_ANNOUNCE;
}

}  // namespace tesk::bench
