// SPDX-License-Identifier: MIT

#include "ctl/found_unit.h"

#include <algorithm>

#include "protocol/messages.h"
#include "protocol/narrow_text.h"
#include "units/format.h"

namespace tesk::ctl {
namespace {

// Bits 16-23 of the device type word; the master clocks share class 2.
constexpr std::uint32_t kMasterClass = 0x02;

struct ClassName {
  ModelClass modelClass;
  const char* name;
};
constexpr ClassName kClassNames[] = {
    {ModelClass::kMaster, "master"},
    {ModelClass::kDigital, "digital"},
    {ModelClass::kZones, "zones"},
};

std::string Utf8(const wxString& text) { return text.utf8_string(); }

}  // namespace

std::optional<FoundUnit> UnitFromAnnounce(const Bytes& block, std::uint32_t source) {
  auto info = DecodeAnnounce(block.data(), block.size());
  if (!info) return std::nullopt;
  FoundUnit unit;
  unit.announce = *info;
  unit.source = source;
  unit.announceBlock = block;
  return unit;
}

bool AttachStatus(FoundUnit& unit, const Bytes& block) {
  auto info = DecodeStatus(block.data(), block.size());
  if (!info) return false;
  unit.status = *info;
  unit.statusBlock = block;
  return true;
}

ModelClass ModelClassOf(std::uint32_t deviceType) {
  // The same test the zone commands make, so that --model zones selects
  // exactly the units whose zone table can be read.
  if (IsZoneDisplay(deviceType)) return ModelClass::kZones;
  if (((deviceType >> 16) & 0xFF) == kMasterClass) return ModelClass::kMaster;
  return ModelClass::kDigital;
}

const char* ModelClassName(ModelClass modelClass) {
  for (const ClassName& c : kClassNames) {
    if (c.modelClass == modelClass) return c.name;
  }
  return "digital";
}

std::optional<ModelClass> ModelClassFromName(const std::string& name) {
  for (const ClassName& c : kClassNames) {
    if (name == c.name) return c.modelClass;
  }
  return std::nullopt;
}

std::string HostNameText(const FoundUnit& unit) {
  return Utf8(DecodeHostName(unit.announce.hostName.data(), unit.announce.hostName.size()));
}

std::string MacText(const FoundUnit& unit) { return Utf8(FormatMac(unit.announce.mac.data())); }

std::string AddressText(std::uint32_t address) { return Utf8(FormatAddress(address)); }

std::string ModelText(const FoundUnit& unit) {
  std::string label = Utf8(ModelLabel(unit.announce.deviceType));
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label;
}

void SortUnits(std::vector<FoundUnit>& units) {
  std::stable_sort(units.begin(), units.end(), [](const FoundUnit& a, const FoundUnit& b) {
    const wxString na = DecodeHostName(a.announce.hostName.data(), a.announce.hostName.size());
    const wxString nb = DecodeHostName(b.announce.hostName.data(), b.announce.hostName.size());
    const int byName = na.CmpNoCase(nb);
    if (byName != 0) return byName < 0;
    return a.announce.mac < b.announce.mac;
  });
}

}  // namespace tesk::ctl
