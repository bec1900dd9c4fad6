// SPDX-License-Identifier: MIT

#include "protocol/set_network.h"

#include <algorithm>
#include <cstring>

#include "protocol/narrow_text.h"

namespace tesk {

NetworkSettings NetworkSettingsFromAnnounce(const AnnounceInfo& announce) {
  NetworkSettings s;
  s.hostName = DecodeHostName(announce.hostName.data(), announce.hostName.size());
  s.ipMode = announce.ipMode;
  s.address = announce.address;
  s.subnet = announce.subnet;
  s.gateway = announce.gateway;
  return s;
}

std::array<std::uint8_t, kSetNetworkSize> BuildSetNetwork(const UnitId& unit,
                                                          const NetworkSettings& settings) {
  std::array<std::uint8_t, kSetNetworkSize> d;
  WriteCommandHeader(d.data(), d.size(), MSG_SET_NETWORK, unit);
  WriteU32(&d[set_network::kIpMode], static_cast<std::uint32_t>(settings.ipMode));
  if (settings.ipMode == kIpModeStatic) {
    WriteAddress(&d[set_network::kAddress], settings.address);
    WriteAddress(&d[set_network::kSubnet], settings.subnet);
    WriteAddress(&d[set_network::kGateway], settings.gateway);
  }
  const wxScopedCharBuffer name = settings.hostName.utf8_str();
  std::memcpy(&d[set_network::kHostName], name.data(),
              std::min(name.length(), set_network::kHostNameSize));
  return d;
}

}  // namespace tesk
