// SPDX-License-Identifier: MIT

// Which unit a reply belongs to.
//
// A status reply or a zone table names no unit, so teskctl asks units in
// rounds and attributes each reply by the address it came from. Units with
// an address of their own are asked together; a unit that shares its
// address with another, or reports none (0.0.0.0 or 255.255.255.255, so
// that it is reached by broadcast), is asked alone, in a round of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ctl/found_unit.h"

namespace tesk::ctl {

// Whether no other unit found has the unit's address, and the address is a
// unit's own rather than one that is reached by broadcast.
bool HasAddressOfItsOwn(const std::vector<FoundUnit>& units, std::size_t index);

// The rounds in which to ask the units at `indices`: first everyone with an
// address of its own, then each of the others alone.
std::vector<std::vector<std::size_t>> QueryRounds(const std::vector<FoundUnit>& units,
                                                  const std::vector<std::size_t>& indices);

// The unit of `round` that a reply from `source` belongs to. In a round of
// units with addresses of their own, the one at that address. In a round of
// one unit without, that unit, unless the source is the own address of some
// other unit found, whose late reply it then is.
std::optional<std::size_t> Attribute(const std::vector<FoundUnit>& units,
                                     const std::vector<std::size_t>& round, std::uint32_t source);

}  // namespace tesk::ctl
