// SPDX-License-Identifier: MIT

// Which unit a reply belongs to.
//
// A status reply or a zone table names no unit, so teskctl asks units in
// rounds and attributes each reply by the address it came from. Units with
// an address of their own are asked together; a unit that shares its
// address with another, or reports none (0.0.0.0 or 255.255.255.255, so
// that it is reached by broadcast), is asked alone, in a round of its own.
//
// A fleet of thousands answers a round within moments, so nothing here
// walks the fleet per unit or per reply: the units at each address are
// counted once, and a round indexes its units by address once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ctl/found_unit.h"

namespace tesk::ctl {

// The units found, counted by address once.
class AddressBook {
 public:
  explicit AddressBook(const std::vector<FoundUnit>& units);

  // Whether no other unit found has the unit's address, and the address is
  // a unit's own rather than one that is reached by broadcast.
  bool HasAddressOfItsOwn(std::size_t index) const;
  // The unit whose own address `address` is, if one is.
  std::optional<std::size_t> OwnerOf(std::uint32_t address) const;
  // Whether some unit found announced `address` (shared or its own; never
  // 0.0.0.0 or the broadcast).
  bool Announced(std::uint32_t address) const;

 private:
  struct Entry {
    std::size_t count = 0;
    std::size_t first = 0;  // the first unit found at the address
  };
  const std::vector<FoundUnit>& m_units;
  std::unordered_map<std::uint32_t, Entry> m_byAddress;
};

// The replies of one round: built once, before its replies arrive.
class RoundAttribution {
 public:
  RoundAttribution(const std::vector<FoundUnit>& units, const AddressBook& book,
                   const std::vector<std::size_t>& round);

  // The unit of the round that a reply from `source` belongs to. In a round
  // of units with addresses of their own, the one at that address. In a
  // round of one unit without, that unit, unless the source is an address
  // some other unit announced: a late reply of that unit, or of one of the
  // units that share it, could not be told from this one's.
  std::optional<std::size_t> Owner(std::uint32_t source) const;

 private:
  const AddressBook& m_book;
  std::unordered_map<std::uint32_t, std::size_t> m_byAddress;  // a round asked together
  std::optional<std::size_t> m_alone;  // the unit of a round of one without its own address
  std::uint32_t m_aloneAddress = 0;
  bool m_aloneByBroadcast = false;
};

// The same rules on the units alone. Each call walks the units or the round
// once: for a single question. The replies of a round are attributed by one
// RoundAttribution, which costs the same once for the whole round.
bool HasAddressOfItsOwn(const std::vector<FoundUnit>& units, std::size_t index);

// The rounds in which to ask the units at `indices`: first everyone with an
// address of its own, then each of the others alone.
std::vector<std::vector<std::size_t>> QueryRounds(const std::vector<FoundUnit>& units,
                                                  const std::vector<std::size_t>& indices);

std::optional<std::size_t> Attribute(const std::vector<FoundUnit>& units,
                                     const std::vector<std::size_t>& round, std::uint32_t source);

}  // namespace tesk::ctl
