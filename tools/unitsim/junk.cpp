#include "tools/unitsim/junk.h"

#include <algorithm>
#include <random>

#include "protocol/messages.h"

namespace tesk::sim {
namespace {

constexpr std::size_t kMaxJunkLength = 1600;  // more than the tool's receive buffer

constexpr std::uint16_t kCatalogue[] = {
    MSG_ANNOUNCE,  MSG_DISCOVER,       MSG_SET_NETWORK,   MSG_GET_STATUS,     MSG_STATUS,
    MSG_SET_NTP,   MSG_GET_ZONES,      MSG_ZONE_TABLE,    MSG_GET_ZONES_LONG, MSG_ZONE_TABLE_LONG,
    MSG_SET_ZONES, MSG_SET_ZONES_LONG, MSG_FIRMWARE_MODE, MSG_REBOOT,
};

bool IsAccepted(const test::Bytes& d) {
  if (d.size() < 2) return false;
  const std::uint16_t type = ReadU16(d.data());
  const auto& shapes = AcceptedShapes();
  return std::any_of(shapes.begin(), shapes.end(), [&](const AcceptedShape& s) {
    return s.type == type && s.length == d.size();
  });
}

test::Bytes Shaped(std::uint16_t type, std::size_t length, std::mt19937& random) {
  test::Bytes d(length);
  for (auto& b : d) b = static_cast<std::uint8_t>(random());
  if (length >= 2) WriteU16(d.data(), type);
  if (length == 1) d[0] = static_cast<std::uint8_t>(type);
  return d;
}

}  // namespace

const std::vector<AcceptedShape>& AcceptedShapes() {
  static const std::vector<AcceptedShape> shapes = {
      {MSG_ANNOUNCE, kAnnounceShortSize},
      {MSG_ANNOUNCE, kAnnounceSize},
      {MSG_STATUS, kStatusSize},
      {MSG_ZONE_TABLE, kZoneTableSize},
      {MSG_ZONE_TABLE_LONG, kZoneTableLongSize},
  };
  return shapes;
}

std::vector<test::Bytes> JunkDatagrams(std::size_t randomCount, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<test::Bytes> junk;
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
        (i % 2) ? kCatalogue[pick(random)] : static_cast<std::uint16_t>(random());
    junk.push_back(Shaped(type, size(random), random));
  }
  junk.erase(std::remove_if(junk.begin(), junk.end(), IsAccepted), junk.end());
  return junk;
}

}  // namespace tesk::sim
