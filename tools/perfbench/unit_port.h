// SPDX-License-Identifier: MIT

// What the reference programs share with Tesk's listener: the unit port
// opened by the listener's own routine (protocol/unit_port.h), and what they
// count as an announce. Anything that differed here would show in their
// figures as Tesk's cost.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace tesk::bench {

// An announce by type and size alone, either form; nothing is decoded.
bool IsAnnounce(const std::uint8_t* data, ssize_t length);

}  // namespace tesk::bench
