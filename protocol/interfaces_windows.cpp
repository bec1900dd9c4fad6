// SPDX-License-Identifier: MIT

// The Windows headers must come in this order.
// clang-format off
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
// clang-format on

#include <vector>

#include "protocol/interfaces.h"

namespace tesk {

const int kInterfaceFamilyIPv4 = AF_INET;
const unsigned kInterfaceUp = IFF_UP;
const unsigned kInterfaceBroadcast = IFF_BROADCAST;
const unsigned kInterfaceLoopback = IFF_LOOPBACK;

namespace {

// Windows lists adapters, not flags: what the rule reads is told from the
// adapter's state and kind. Every kind but loopback, dial-up and tunnels
// carries broadcasts.
unsigned FlagsOf(const IP_ADAPTER_ADDRESSES& adapter) {
  unsigned flags = adapter.OperStatus == IfOperStatusUp ? kInterfaceUp : 0;
  if (adapter.IfType == IF_TYPE_SOFTWARE_LOOPBACK) return flags | kInterfaceLoopback;
  if (adapter.IfType != IF_TYPE_PPP && adapter.IfType != IF_TYPE_TUNNEL) {
    flags |= kInterfaceBroadcast;
  }
  return flags;
}

}  // namespace

std::vector<InterfaceEntry> ListSystemInterfaces() {
  const ULONG wanted = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  // The list grows between the call that sizes it and the one that fills
  // it when an adapter comes up in between: a few tries.
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    result = ::GetAdaptersAddresses(AF_INET, wanted, nullptr,
                                    reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result != NO_ERROR) return {};

  std::vector<InterfaceEntry> entries;
  for (const IP_ADAPTER_ADDRESSES* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data());
       a != nullptr; a = a->Next) {
    const std::string name = a->AdapterName != nullptr ? a->AdapterName : "";
    const unsigned flags = FlagsOf(*a);
    // One entry an address, as the BSD list has it; one with none.
    if (a->FirstUnicastAddress == nullptr) {
      entries.push_back(InterfaceEntry{name, a->IfIndex, AF_UNSPEC, flags});
    }
    for (const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
      const int family =
          u->Address.lpSockaddr != nullptr ? u->Address.lpSockaddr->sa_family : AF_UNSPEC;
      entries.push_back(InterfaceEntry{name, a->IfIndex, family, flags});
    }
  }
  return entries;
}

}  // namespace tesk
