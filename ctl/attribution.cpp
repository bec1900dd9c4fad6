// SPDX-License-Identifier: MIT

#include "ctl/attribution.h"

#include "protocol/transport.h"

namespace tesk::ctl {
namespace {

bool ReachedByBroadcast(std::uint32_t address) {
  return address == kAddressAny || address == kAddressBroadcast;
}

}  // namespace

bool HasAddressOfItsOwn(const std::vector<FoundUnit>& units, std::size_t index) {
  const std::uint32_t address = units[index].announce.address;
  if (ReachedByBroadcast(address)) return false;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (i != index && units[i].announce.address == address) return false;
  }
  return true;
}

std::vector<std::vector<std::size_t>> QueryRounds(const std::vector<FoundUnit>& units,
                                                  const std::vector<std::size_t>& indices) {
  std::vector<std::vector<std::size_t>> rounds;
  std::vector<std::size_t> together;
  std::vector<std::vector<std::size_t>> alone;
  for (std::size_t i : indices) {
    if (HasAddressOfItsOwn(units, i)) {
      together.push_back(i);
    } else {
      alone.push_back({i});
    }
  }
  if (!together.empty()) rounds.push_back(std::move(together));
  for (auto& r : alone) rounds.push_back(std::move(r));
  return rounds;
}

std::optional<std::size_t> Attribute(const std::vector<FoundUnit>& units,
                                     const std::vector<std::size_t>& round, std::uint32_t source) {
  if (round.size() == 1 && !HasAddressOfItsOwn(units, round.front())) {
    const std::size_t only = round.front();
    const std::uint32_t address = units[only].announce.address;
    // A unit that shares its address is known by that address; one reached
    // by broadcast may answer from anywhere.
    if (!ReachedByBroadcast(address)) {
      return source == address ? std::optional<std::size_t>(only) : std::nullopt;
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (i != only && units[i].announce.address == source && HasAddressOfItsOwn(units, i)) {
        return std::nullopt;
      }
    }
    return only;
  }
  for (std::size_t i : round) {
    if (units[i].announce.address == source) return i;
  }
  return std::nullopt;
}

}  // namespace tesk::ctl
