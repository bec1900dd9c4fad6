// SPDX-License-Identifier: MIT

#include "protocol/socket_library.h"

namespace tesk {

// BSD sockets need no start and no stop.
bool StartSocketLibrary() { return true; }

void StopSocketLibrary() {}

}  // namespace tesk
