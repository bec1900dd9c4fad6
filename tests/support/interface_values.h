// SPDX-License-Identifier: MIT

// The values a system's interface list is written in (protocol/interfaces.h
// keeps each entry's family and flags as the system gives them), for the
// tables of interfaces the tests hand the send routines. A value the system
// has no spelling for is one no rule reads: 0 for a flag, a family that is
// not IPv4.
#pragma once

namespace tesk::test {

extern const int kFamilyIPv4;
extern const int kFamilyIPv6;
extern const int kFamilyLink;  // the link layer's own entry, where the system lists one
extern const int kFamilyNone;  // an entry without an address

extern const unsigned kFlagUp;
extern const unsigned kFlagBroadcast;
extern const unsigned kFlagRunning;
extern const unsigned kFlagLoopback;
extern const unsigned kFlagPointToPoint;

}  // namespace tesk::test
