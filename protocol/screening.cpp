#include "protocol/screening.h"

#include "protocol/messages.h"

namespace tesk {
namespace {

struct Acceptance {
  std::uint16_t type;
  std::size_t length;     // the length the datagram must have
  std::size_t blockSize;  // the heap block it is copied into
  int eventId;
};

// The only datagrams that leave the listener.
constexpr Acceptance kAccepted[] = {
    {MSG_ANNOUNCE, kAnnounceShortSize, kAnnounceSize, ID_UNIT_ANNOUNCE},
    {MSG_ANNOUNCE, kAnnounceSize, kAnnounceSize, ID_UNIT_ANNOUNCE},
    {MSG_STATUS, kStatusSize, kStatusSize, ID_UNIT_STATUS},
    {MSG_ZONE_TABLE, kZoneTableSize, kZoneTableSize, ID_ZONE_TABLE},
    {MSG_ZONE_TABLE_LONG, kZoneTableLongSize, kZoneTableLongSize, ID_ZONE_TABLE_LONG},
};

constexpr std::size_t kMinLength = kShortCommandSize;
constexpr std::size_t kMaxLength = kZoneTableLongSize;

}  // namespace

Screened Screen(const std::uint8_t* data, std::size_t length) {
  Screened result;
  if (data == nullptr || length < kMinLength || length > kMaxLength) return result;
  const std::uint16_t type = ReadU16(data + kTypeOffset);
  for (const Acceptance& a : kAccepted) {
    if (a.type != type || a.length != length) continue;
    // Zero-filled, so a short announce reads as a long one with no versions.
    result.block = Block::CopyOf(data, length, a.blockSize);
    if (!result.block) return result;
    result.eventId = a.eventId;
    return result;
  }
  return result;
}

}  // namespace tesk
