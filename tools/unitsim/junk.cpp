// SPDX-License-Identifier: MIT

#include "tools/unitsim/junk.h"

#include <algorithm>
#include <random>

#include "protocol/catalogue.h"
#include "protocol/messages.h"

namespace tesk::sim {
namespace {

constexpr std::size_t kMaxJunkLength = 1600;  // more than the tool's receive buffer

bool IsAccepted(const unitwire::Bytes& d) {
  if (d.size() < 2) return false;
  const std::uint16_t type = ReadU16(d.data());
  const auto& shapes = AcceptedShapes();
  return std::any_of(shapes.begin(), shapes.end(), [&](const AcceptedShape& s) {
    return s.type == type && s.length == d.size();
  });
}

unitwire::Bytes Shaped(std::uint16_t type, std::size_t length, std::mt19937& random) {
  unitwire::Bytes d(length);
  for (auto& b : d) b = static_cast<std::uint8_t>(random());
  if (length >= 2) WriteU16(d.data(), type);
  if (length == 1) d[0] = static_cast<std::uint8_t>(type);
  return d;
}

}  // namespace

const std::vector<AcceptedShape>& AcceptedShapes() {
  static const std::vector<AcceptedShape> shapes = [] {
    std::vector<AcceptedShape> accepted;
    for (const MessageKind& kind : kCatalogue) {
      if (kind.direction != Direction::kUnitToProgram) continue;
      if (kind.shortLength != 0) accepted.push_back({kind.type, kind.shortLength});
      accepted.push_back({kind.type, kind.length});
    }
    return accepted;
  }();
  return shapes;
}

std::vector<unitwire::Bytes> JunkDatagrams(std::size_t randomCount, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<unitwire::Bytes> junk;
  const auto& shapes = AcceptedShapes();
  for (const AcceptedShape& s : shapes) {
    junk.push_back(Shaped(s.type, s.length - 1, random));
    junk.push_back(Shaped(s.type, s.length + 1, random));
    for (const AcceptedShape& other : shapes) {
      junk.push_back(Shaped(s.type, other.length, random));
    }
  }
  std::uniform_int_distribution<std::size_t> size(0, kMaxJunkLength);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kCatalogue) - 1);
  for (std::size_t i = 0; i < randomCount; ++i) {
    const std::uint16_t type =
        (i % 2) ? kCatalogue[pick(random)].type : static_cast<std::uint16_t>(random());
    junk.push_back(Shaped(type, size(random), random));
  }
  junk.erase(std::remove_if(junk.begin(), junk.end(), IsAccepted), junk.end());
  return junk;
}

}  // namespace tesk::sim
