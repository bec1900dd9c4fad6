// SPDX-License-Identifier: MIT

#include <winsock2.h>
#include <ws2ipdef.h>

#include "tests/support/interface_values.h"

namespace tesk::test {

// Windows lists adapters, not link-layer entries, and has no "running"
// flag apart from "up".
const int kFamilyIPv4 = AF_INET;
const int kFamilyIPv6 = AF_INET6;
const int kFamilyLink = AF_UNSPEC;
const int kFamilyNone = AF_UNSPEC;

const unsigned kFlagUp = IFF_UP;
const unsigned kFlagBroadcast = IFF_BROADCAST;
const unsigned kFlagRunning = 0;
const unsigned kFlagLoopback = IFF_LOOPBACK;
const unsigned kFlagPointToPoint = IFF_POINTTOPOINT;

}  // namespace tesk::test
