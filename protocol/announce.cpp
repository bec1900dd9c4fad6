// SPDX-License-Identifier: MIT

#include "protocol/announce.h"

#include <algorithm>

namespace tesk {

// Copies the fixed-offset fields of an announce into an AnnounceInfo, and tests two of its
// numbers, the device type and the software version. The length check comes first because no later
// read checks its bounds, so a short-form announce must be widened to full size beforehand.
std::optional<AnnounceInfo> DecodeAnnounce(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size != kAnnounceSize) return std::nullopt;
  AnnounceInfo info;
  std::copy_n(data + announce::kMac, info.mac.size(), info.mac.begin());
  std::copy_n(data + announce::kHostName, info.hostName.size(), info.hostName.begin());
  info.address = ReadAddress(data + announce::kAddress);
  info.subnet = ReadAddress(data + announce::kSubnet);
  info.gateway = ReadAddress(data + announce::kGateway);
  std::copy_n(data + announce::kUnitId, info.unitId.size(), info.unitId.begin());
  info.deviceType = ReadU32(data + announce::kDeviceType);
  info.bootloaderVersion = ReadU16(data + announce::kBootloaderVersion);
  info.softwareVersion = ReadU16(data + announce::kSoftwareVersion);
  info.timeZoneVersion = ReadU16(data + announce::kTimeZoneVersion);
  info.ipMode = data[announce::kIpMode];
  return info;
}

bool IsZoneDisplay(std::uint32_t deviceType) {
  // 0x00010005 shifts to 1 and matches; 0x01010005 shifts to 0x0101 and does not.
  return (deviceType >> 16) == announce::kZoneDisplayClass;
}

bool UsesLongZoneForm(std::uint16_t softwareVersion) {
  return softwareVersion >= announce::kLongZoneFormVersion;
}

}  // namespace tesk
