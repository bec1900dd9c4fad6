// SPDX-License-Identifier: MIT

#include "tools/unitwire/unit_blocks.h"

#include <algorithm>
#include <cstring>

namespace tesk::unitwire {

std::uint32_t Ip(int a, int b, int c, int d) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                                 static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(d)};
  return ReadAddress(bytes);
}

std::string IpText(std::uint32_t address) {
  std::uint8_t bytes[4];
  WriteAddress(bytes, address);
  return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
         std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
}

Bytes AnnounceBytes(const AnnounceFields& f) {
  Bytes b(kAnnounceSize, 0);
  WriteU16(&b[kTypeOffset], MSG_ANNOUNCE);
  std::copy(f.mac.begin(), f.mac.end(), &b[announce::kMac]);
  std::memcpy(&b[announce::kHostName], f.hostName.data(),
              std::min(f.hostName.size(), announce::kHostNameSize));
  WriteAddress(&b[announce::kAddress], f.address);
  WriteAddress(&b[announce::kSubnet], f.subnet);
  WriteAddress(&b[announce::kGateway], f.gateway);
  std::copy(f.unitId.begin(), f.unitId.end(), &b[announce::kUnitId]);
  WriteU32(&b[announce::kDeviceType], f.deviceType);
  WriteU16(&b[announce::kBootloaderVersion], f.bootloaderVersion);
  WriteU16(&b[announce::kSoftwareVersion], f.softwareVersion);
  WriteU16(&b[announce::kTimeZoneVersion], f.timeZoneVersion);
  b[announce::kIpMode] = f.ipMode;
  if (f.shortForm) b.resize(kAnnounceShortSize);
  return b;
}

Bytes StatusBytes(const StatusFields& f) {
  Bytes b(kStatusSize, 0);
  WriteU16(&b[kTypeOffset], MSG_STATUS);
  b[status::kSyncSource] = f.syncSource;
  b[status::kLocked] = f.locked;
  for (std::size_t k = 0; k < status::kServerCount; ++k) {
    std::uint8_t* e = &b[status::ServerOffset(k)];
    const NtpServerFields& s = f.servers[k];
    e[status::kServerAddressMode] = s.addressMode;
    e[status::kServerEnabled] = s.enabled;
    e[status::kServerStatus] = s.status;
    e[status::kServerLockState] = s.lockState;
    WriteAddress(e + status::kServerAddress, s.address);
  }
  return b;
}

Bytes ZoneTableBytes(const ZoneTableFields& f) {
  const std::size_t count = f.longForm ? zones::kLongCount : zones::kShortCount;
  Bytes b(zones::EntryOffset(count), 0);
  WriteU16(&b[kTypeOffset], f.longForm ? MSG_ZONE_TABLE_LONG : MSG_ZONE_TABLE);
  if (f.longForm) {
    b[zones::kPageCount] = f.pageCountByte;
    b[zones::kHoldTime] = f.holdTimeByte;
  }
  b[zones::kZonesPerPage] = f.zonesPerPageByte;
  for (std::size_t j = 0; j < std::min(count, f.zones.size()); ++j) {
    std::uint8_t* e = &b[zones::EntryOffset(j)];
    e[zones::kEntryLocation] = f.zones[j].location;
    e[zones::kEntryFlags] = f.zones[j].flags;
    e[zones::kEntryLegendLength] = f.zones[j].legendLength;
    std::copy(f.zones[j].legend.begin(), f.zones[j].legend.end(), e + zones::kEntryLegend);
  }
  return b;
}

std::array<std::uint8_t, 12> Legend(const std::string& text) {
  std::array<std::uint8_t, 12> legend{};
  std::memcpy(legend.data(), text.data(), std::min(text.size(), legend.size()));
  return legend;
}

}  // namespace tesk::unitwire
