// SPDX-License-Identifier: MIT

// A unit as teskctl has heard it: the announce it sent, where it came from,
// and the status reply attributed to it, if one was asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/announce.h"
#include "protocol/status_reply.h"

namespace tesk::ctl {

using Bytes = std::vector<std::uint8_t>;

struct FoundUnit {
  AnnounceInfo announce;
  std::uint32_t source = 0;          // the address its announce came from
  std::optional<StatusInfo> status;  // the reply attributed to it, if any
  // The blocks as screening passed them on, byte for byte. Commands are
  // built from the decoded values above, never from these; they stay so that
  // what a unit sent can be told apart from what teskctl made of it.
  Bytes announceBlock;
  Bytes statusBlock;  // empty until a reply is attributed
  // Another unit found announced the same address of a unit's own: a reply
  // from there could be either's, so none is taken for it.
  bool addressShared = false;
};

// Builds a unit from a screened announce block; empty for any other size.
std::optional<FoundUnit> UnitFromAnnounce(const Bytes& block, std::uint32_t source);

// Attaches a status reply block; false when it is not one.
bool AttachStatus(FoundUnit& unit, const Bytes& block);

// The three families of units, by the device class of the announce.
enum class ModelClass { kMaster, kDigital, kZones };

ModelClass ModelClassOf(std::uint32_t deviceType);
const char* ModelClassName(ModelClass modelClass);  // "master", "digital", "zones"
std::optional<ModelClass> ModelClassFromName(const std::string& name);

// The texts a unit is shown with, in UTF-8, as the window makes them.
std::string HostNameText(const FoundUnit& unit);
std::string MacText(const FoundUnit& unit);
std::string AddressText(std::uint32_t address);
// The model label without the padding the window's detail text carries.
std::string ModelText(const FoundUnit& unit);

// Units in the order the window lists them: by host name regardless of
// case, then by MAC so that equal names keep one order run after run.
void SortUnits(std::vector<FoundUnit>& units);

}  // namespace tesk::ctl
