// SPDX-License-Identifier: MIT

#include "protocol/interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace tesk {
namespace {

std::atomic<InterfaceLister> g_lister{&ListSystemInterfaces};

struct FreeInterfaceList {
  void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};

}  // namespace

std::vector<InterfaceEntry> ListSystemInterfaces() {
  ifaddrs* raw = nullptr;
  if (::getifaddrs(&raw) != 0) return {};
  const std::unique_ptr<ifaddrs, FreeInterfaceList> list(raw);

  std::vector<InterfaceEntry> entries;
  for (const ifaddrs* a = list.get(); a != nullptr; a = a->ifa_next) {
    if (a->ifa_name == nullptr) continue;
    // An interface without an address is listed with a null one.
    const int family = a->ifa_addr != nullptr ? a->ifa_addr->sa_family : AF_UNSPEC;
    entries.push_back(InterfaceEntry{a->ifa_name, ::if_nametoindex(a->ifa_name), family,
                                     static_cast<unsigned>(a->ifa_flags)});
  }
  return entries;
}

std::vector<BroadcastInterface> BroadcastInterfaces(const std::vector<InterfaceEntry>& entries) {
  std::vector<BroadcastInterface> found;
  for (const InterfaceEntry& e : entries) {
    if (e.family != AF_INET || e.index == 0) continue;
    if ((e.flags & IFF_UP) == 0 || (e.flags & IFF_BROADCAST) == 0) continue;
    if ((e.flags & IFF_LOOPBACK) != 0) continue;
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

ScopedInterfaceLister::~ScopedInterfaceLister() { g_lister.store(m_previous); }

}  // namespace tesk
