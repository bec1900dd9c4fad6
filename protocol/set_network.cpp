#include "protocol/set_network.h"

#include <algorithm>
#include <cstring>

#include "units/narrow_text.h"

namespace tesk {

NetworkSettings NetworkSettingsFromAnnounce(const std::uint8_t* announce) {
  NetworkSettings s;
  s.hostName = DecodeHostName(announce + announce::kHostName, announce::kHostNameSize);
  s.ipMode = announce[announce::kIpMode];
  s.address = ReadAddress(announce + announce::kAddress);
  s.subnet = ReadAddress(announce + announce::kSubnet);
  s.gateway = ReadAddress(announce + announce::kGateway);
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
