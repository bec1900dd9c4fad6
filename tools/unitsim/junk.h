// SPDX-License-Identifier: MIT

// Datagrams that no tool may accept: a stress for the tool's screening.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/unitwire/unit_blocks.h"

namespace tesk::sim {

// The (type, length) pairs that a tool accepts from a unit.
struct AcceptedShape {
  std::uint16_t type;
  std::size_t length;
};
const std::vector<AcceptedShape>& AcceptedShapes();

// Every accepted type at one byte less and one byte more than each of its
// accepted lengths, each accepted type at the other types' lengths, then
// `randomCount` datagrams of random size (0 to 1600) and content, their type
// drawn half from the catalogue and half at random. None has an accepted
// type at an accepted length. The same seed gives the same datagrams.
std::vector<unitwire::Bytes> JunkDatagrams(std::size_t randomCount, std::uint32_t seed);

}  // namespace tesk::sim
