// SPDX-License-Identifier: MIT

#include "protocol/interfaces.h"

#include <algorithm>
#include <atomic>

namespace tesk {
namespace {

// Filters an address list down to the interfaces a broadcast can leave by, fetching the list
// through one process-wide lister that ScopedInterfaceLister swaps and restores.
std::atomic<InterfaceLister> g_lister{&ListSystemInterfaces};

}  // namespace

std::vector<BroadcastInterface> BroadcastInterfaces(const std::vector<InterfaceEntry>& entries) {
  std::vector<BroadcastInterface> found;
  for (const InterfaceEntry& e : entries) {
    // Index 0 identifies no interface, and the duplicate check below compares indexes only.
    if (e.family != kInterfaceFamilyIPv4 || e.index == 0) continue;
    if ((e.flags & kInterfaceUp) == 0 || (e.flags & kInterfaceBroadcast) == 0) continue;
    if ((e.flags & kInterfaceLoopback) != 0) continue;
    // One datagram per interface, however many addresses it has.
    const bool seen = std::any_of(found.begin(), found.end(),
                                  [&](const BroadcastInterface& f) { return f.index == e.index; });
    if (!seen) found.push_back(BroadcastInterface{e.name, e.index});
  }
  return found;
}

std::vector<BroadcastInterface> BroadcastInterfaces() {
  return BroadcastInterfaces(g_lister.load()());
}

ScopedInterfaceLister::ScopedInterfaceLister(InterfaceLister lister)
    : m_previous(g_lister.exchange(lister)) {}

// Puts back what the constructor's exchange saved, so nested scopes must end in reverse order of
// creation.
ScopedInterfaceLister::~ScopedInterfaceLister() { g_lister.store(m_previous); }

}  // namespace tesk
