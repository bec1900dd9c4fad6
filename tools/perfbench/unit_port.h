// SPDX-License-Identifier: MIT

// What the reference programs share with Tesk's listener: the unit port
// bound the same way, with the same receive buffer request, and what they
// count as an announce. Anything that differed here would show in their
// figures as Tesk's cost.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace tesk::bench {

// A UDP socket bound to the unit port on all local addresses, with the
// listener's receive buffer request. The descriptor, or -1 with errno set
// and `*failed` naming the call that failed; `*granted` is what the system
// granted.
int BindUnitPort(int* granted, const char** failed);

// An announce by type and size alone, either form; nothing is decoded.
bool IsAnnounce(const std::uint8_t* data, ssize_t length);

}  // namespace tesk::bench
