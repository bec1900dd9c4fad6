// SPDX-License-Identifier: MIT

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <memory>

#include "protocol/interfaces.h"

namespace tesk {

// Supplies the flag values and the address list that BroadcastInterfaces filters, one entry per
// named getifaddrs record.
const int kInterfaceFamilyIPv4 = AF_INET;
const unsigned kInterfaceUp = IFF_UP;
const unsigned kInterfaceBroadcast = IFF_BROADCAST;
const unsigned kInterfaceLoopback = IFF_LOOPBACK;

namespace {

struct FreeInterfaceList {
  void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};

}  // namespace

std::vector<InterfaceEntry> ListSystemInterfaces() {
  ifaddrs* raw = nullptr;
  if (::getifaddrs(&raw) != 0) return {};
  // Owned from here on, so the list is freed even if a push_back below throws.
  const std::unique_ptr<ifaddrs, FreeInterfaceList> list(raw);

  std::vector<InterfaceEntry> entries;
  for (const ifaddrs* a = list.get(); a != nullptr; a = a->ifa_next) {
    if (a->ifa_name == nullptr) continue;
    // An interface without an address is listed with a null one.
    const int family = a->ifa_addr != nullptr ? a->ifa_addr->sa_family : AF_UNSPEC;
    // The name is copied into a std::string, since the list is freed on return. if_nametoindex
    // gives 0 on failure, and the filter skips such an entry.
    entries.push_back(InterfaceEntry{a->ifa_name, ::if_nametoindex(a->ifa_name), family,
                                     static_cast<unsigned>(a->ifa_flags)});
  }
  return entries;
}

}  // namespace tesk
