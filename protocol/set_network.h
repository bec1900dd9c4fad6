// SPDX-License-Identifier: MIT

// The set-network command: what a unit's announce says about its network
// settings, and the 266-byte datagram that changes them.
#pragma once

#include <wx/string.h>

#include <array>
#include <cstdint>

#include "protocol/announce.h"
#include "protocol/messages.h"

namespace tesk {

// Positions of the network dialog's mode box; the unit takes the same values.
enum IpModeChoice : std::int32_t {
  kIpModeNone = -1,  // no entry of the mode box chosen
  kIpModeStatic = 0,
  kIpModeDhcp = 1,
  kIpModeFullDhcp = 2,
};

struct NetworkSettings {
  wxString hostName;
  std::int32_t ipMode = kIpModeStatic;
  std::uint32_t address = 0;  // network order, as held, like the two below
  std::uint32_t subnet = 0;
  std::uint32_t gateway = 0;
};

// The settings a decoded announce reports. The host name decodes as the unit
// record's does; the IP mode is byte 82 whatever the software version, so a
// widened short announce reads as static.
NetworkSettings NetworkSettingsFromAnnounce(const AnnounceInfo& announce);

// The whole datagram. The addresses go out only in static mode: a unit told
// to use DHCP must not be handed a stale static address along with it. The
// host name field carries the first 32 bytes of the name's UTF-8 form, with
// no terminating zero when the name fills it.
std::array<std::uint8_t, kSetNetworkSize> BuildSetNetwork(const UnitId& unit,
                                                          const NetworkSettings& settings);

}  // namespace tesk
