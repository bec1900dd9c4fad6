// SPDX-License-Identifier: MIT

// The interfaces a limited broadcast leaves by.
//
// A workstation often has more than one IPv4 interface: the clock network
// on one port, the office network or Wi-Fi on another. A datagram to
// 255.255.255.255 leaves only by the interface the routing table picks for
// it, so units on every other segment would never hear the tool. The send
// routines therefore send each such datagram once by every interface listed
// here. The system's list is read through a replaceable lister, so that
// tests can offer any list of interfaces without a network.
#pragma once

#include <string>
#include <vector>

namespace tesk {

// One entry of the system's interface list: an interface with one of its
// addresses (an interface with three addresses is listed three times).
struct InterfaceEntry {
  std::string name;
  unsigned index;  // the system's interface index; 0 when it has none
  int family;      // of the address, in the system's values: AF_INET, AF_INET6, AF_PACKET...
  unsigned flags;  // in the system's values: IFF_UP, IFF_BROADCAST, IFF_LOOPBACK...
};

// An interface that a limited broadcast is sent by.
struct BroadcastInterface {
  std::string name;
  unsigned index;
};

// The system's values of what the rule below reads of an entry, defined
// beside the system's lister.
extern const int kInterfaceFamilyIPv4;
extern const unsigned kInterfaceUp;
extern const unsigned kInterfaceBroadcast;
extern const unsigned kInterfaceLoopback;

using InterfaceLister = std::vector<InterfaceEntry> (*)();

// The system's own list (getifaddrs; GetAdaptersAddresses on Windows);
// empty when it cannot be read.
std::vector<InterfaceEntry> ListSystemInterfaces();

// The interfaces of `entries` that are up, have an IPv4 address, can
// broadcast and are not loopback: each once, in the order first listed.
std::vector<BroadcastInterface> BroadcastInterfaces(const std::vector<InterfaceEntry>& entries);

// The same for the list the current lister gives.
std::vector<BroadcastInterface> BroadcastInterfaces();

// Replaces the lister for the duration of a scope (tests).
class ScopedInterfaceLister {
 public:
  explicit ScopedInterfaceLister(InterfaceLister lister);
  ~ScopedInterfaceLister();
  ScopedInterfaceLister(const ScopedInterfaceLister&) = delete;
  ScopedInterfaceLister& operator=(const ScopedInterfaceLister&) = delete;

 private:
  InterfaceLister m_previous;
};

}  // namespace tesk
