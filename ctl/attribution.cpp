// SPDX-License-Identifier: MIT

#include "ctl/attribution.h"

#include "protocol/transport.h"

namespace tesk::ctl {
namespace {

// Works out which found unit sent a reply from the reply's source address, and groups units into
// query rounds in which that can be told. AddressBook counts the units announcing each address;
// QueryRounds uses it to put units with an address of their own together and the others in rounds
// of one. RoundAttribution and Attribute then turn a source address back into a unit. Units are
// passed around as indices into one vector, so its order must stay the same from the rounds to the
// replies.
bool ReachedByBroadcast(std::uint32_t address) {
  return address == kAddressAny || address == kAddressBroadcast;
}

}  // namespace

AddressBook::AddressBook(const std::vector<FoundUnit>& units) : m_units(units) {
  m_byAddress.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    Entry& e = m_byAddress[units[i].announce.address];
    // Units 0 and 2 at one address leave first = 0 and count = 2; the count is what makes OwnerOf
    // refuse the address.
    if (e.count++ == 0) e.first = i;
  }
}

bool AddressBook::HasAddressOfItsOwn(std::size_t index) const {
  const std::uint32_t address = m_units[index].announce.address;
  if (ReachedByBroadcast(address)) return false;
  // at() finds an entry for any valid index, since the constructor entered every unit.
  return m_byAddress.at(address).count == 1;
}

std::optional<std::size_t> AddressBook::OwnerOf(std::uint32_t address) const {
  if (ReachedByBroadcast(address)) return std::nullopt;
  const auto found = m_byAddress.find(address);
  if (found == m_byAddress.end() || found->second.count != 1) return std::nullopt;
  return found->second.first;
}

// Unlike OwnerOf, an address shared by several units counts here too.
bool AddressBook::Announced(std::uint32_t address) const {
  return !ReachedByBroadcast(address) && m_byAddress.count(address) != 0;
}

RoundAttribution::RoundAttribution(const std::vector<FoundUnit>& units, const AddressBook& book,
                                   const std::vector<std::size_t>& round)
    : m_book(book) {
  // A lone unit that shares its address or is reached by broadcast gets the special rules in
  // Owner; any other round is matched by address.
  if (round.size() == 1 && !book.HasAddressOfItsOwn(round.front())) {
    m_alone = round.front();
    m_aloneAddress = units[round.front()].announce.address;
    m_aloneByBroadcast = ReachedByBroadcast(m_aloneAddress);
    return;
  }
  // The first unit of the round at an address answers for it, as a walk of
  // the round in order would find.
  m_byAddress.reserve(round.size());
  for (std::size_t i : round) m_byAddress.emplace(units[i].announce.address, i);
}

std::optional<std::size_t> RoundAttribution::Owner(std::uint32_t source) const {
  if (m_alone) {
    // A unit that shares its address is known by that address; one reached
    // by broadcast may answer from anywhere but an address another unit
    // announced.
    if (!m_aloneByBroadcast) {
      return source == m_aloneAddress ? m_alone : std::nullopt;
    }
    if (m_book.Announced(source)) return std::nullopt;
    return m_alone;
  }
  const auto found = m_byAddress.find(source);
  if (found == m_byAddress.end()) return std::nullopt;
  return found->second;
}

// Same answer as the AddressBook method, by one walk over the units, which spares building the
// index for a single question.
bool HasAddressOfItsOwn(const std::vector<FoundUnit>& units, std::size_t index) {
  const std::uint32_t address = units[index].announce.address;
  if (ReachedByBroadcast(address)) return false;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (i != index && units[i].announce.address == address) return false;
  }
  return true;
}

// Units at A, B, C, C and the any address, all asked for in order, give {0, 1}, {2}, {3}, {4}. No
// indices give no rounds.
std::vector<std::vector<std::size_t>> QueryRounds(const std::vector<FoundUnit>& units,
                                                  const std::vector<std::size_t>& indices) {
  const AddressBook book(units);
  std::vector<std::vector<std::size_t>> rounds;
  std::vector<std::size_t> together;
  std::vector<std::vector<std::size_t>> alone;
  for (std::size_t i : indices) {
    if (book.HasAddressOfItsOwn(i)) {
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
  // One reply alone is cheaper by a walk of the round than by indexing it.
  if (round.size() == 1 && !HasAddressOfItsOwn(units, round.front())) {
    const AddressBook book(units);
    return RoundAttribution(units, book, round).Owner(source);
  }
  // The first match in round order wins, as in RoundAttribution; a source that no unit of the
  // round announced has no owner.
  for (std::size_t i : round) {
    if (units[i].announce.address == source) return i;
  }
  return std::nullopt;
}

}  // namespace tesk::ctl
