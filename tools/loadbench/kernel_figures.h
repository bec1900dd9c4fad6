// SPDX-License-Identifier: MIT

// Figures the kernel keeps about this process and its network namespace.
#pragma once

namespace tesk::bench {

// Resident memory of this process (VmRSS), in KiB; -1 when unreadable.
long ResidentKb();

// Datagrams this network namespace dropped for want of receive buffer room
// (Udp RcvbufErrors); -1 when unreadable.
long ReceiveBufferErrors();

// CLOCK_MONOTONIC in nanoseconds: the clock another process on this
// machine can compare with its own.
long long MonotonicNs();

}  // namespace tesk::bench
