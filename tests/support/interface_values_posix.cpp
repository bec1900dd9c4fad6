// SPDX-License-Identifier: MIT

#include <net/if.h>
#include <sys/socket.h>

#include "tests/support/interface_values.h"

namespace tesk::test {

// Defines the shared constants from the system's socket headers. The extern declarations in the
// included header give them external linkage, which const alone would not.
const int kFamilyIPv4 = AF_INET;
const int kFamilyIPv6 = AF_INET6;
const int kFamilyLink = AF_PACKET;
const int kFamilyNone = AF_UNSPEC;

const unsigned kFlagUp = IFF_UP;
const unsigned kFlagBroadcast = IFF_BROADCAST;
const unsigned kFlagRunning = IFF_RUNNING;
const unsigned kFlagLoopback = IFF_LOOPBACK;
const unsigned kFlagPointToPoint = IFF_POINTOPOINT;

}  // namespace tesk::test
