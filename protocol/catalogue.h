// SPDX-License-Identifier: MIT

// The message catalogue: every type the tool sends or accepts, with its exact
// length, its direction and the send routine that carries it.
//
// The listener's screening, the unit's side of the wire (and so the
// simulator) and the command sender all read this one table; nothing else
// decides which lengths a type may have or which routine sends it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/messages.h"

namespace tesk {

// Listener event ids, raised on the main window as menu commands.
enum ListenerEventId {
  ID_UNIT_ANNOUNCE = 1000,
  ID_UNIT_STATUS = 1001,
  ID_ZONE_TABLE = 1002,
  ID_ZONE_TABLE_LONG = 1003,
};

enum class Direction {
  kUnitToProgram,       // accepted by the listener
  kProgramToUnit,       // a command carrying one unit's identifier
  kProgramToBroadcast,  // the discovery request, for every unit
};

// The send routines of the transport, one per datagram length plus the
// variable-length and discovery senders.
enum class SendRoutine {
  kNone,  // a unit's message: the tool never sends it
  kSend16,
  kSend320,
  kSend604,
  kSend1052,
  kSendVariable,
  kSendDiscovery,
};

struct MessageKind {
  std::uint16_t type;
  const char* name;
  std::size_t length;       // the exact length, and the size of the listener's block
  std::size_t shortLength;  // a shorter form also accepted and widened to `length`; 0: none
  Direction direction;
  SendRoutine routine;
  int eventId;  // the listener event a unit's message is raised as; 0 for the tool's own
};

inline constexpr MessageKind kCatalogue[] = {
    {MSG_ANNOUNCE, "MSG_ANNOUNCE", kAnnounceSize, kAnnounceShortSize, Direction::kUnitToProgram,
     SendRoutine::kNone, ID_UNIT_ANNOUNCE},
    {MSG_DISCOVER, "MSG_DISCOVER", kDiscoverSize, 0, Direction::kProgramToBroadcast,
     SendRoutine::kSendDiscovery, 0},
    {MSG_SET_NETWORK, "MSG_SET_NETWORK", kSetNetworkSize, 0, Direction::kProgramToUnit,
     SendRoutine::kSendVariable, 0},
    {MSG_GET_STATUS, "MSG_GET_STATUS", kShortCommandSize, 0, Direction::kProgramToUnit,
     SendRoutine::kSend16, 0},
    {MSG_STATUS, "MSG_STATUS", kStatusSize, 0, Direction::kUnitToProgram, SendRoutine::kNone,
     ID_UNIT_STATUS},
    {MSG_SET_NTP, "MSG_SET_NTP", kSetNtpSize, 0, Direction::kProgramToUnit, SendRoutine::kSend320,
     0},
    {MSG_GET_ZONES, "MSG_GET_ZONES", kShortCommandSize, 0, Direction::kProgramToUnit,
     SendRoutine::kSend16, 0},
    {MSG_ZONE_TABLE, "MSG_ZONE_TABLE", kZoneTableSize, 0, Direction::kUnitToProgram,
     SendRoutine::kNone, ID_ZONE_TABLE},
    {MSG_GET_ZONES_LONG, "MSG_GET_ZONES_LONG", kShortCommandSize, 0, Direction::kProgramToUnit,
     SendRoutine::kSend16, 0},
    {MSG_ZONE_TABLE_LONG, "MSG_ZONE_TABLE_LONG", kZoneTableLongSize, 0, Direction::kUnitToProgram,
     SendRoutine::kNone, ID_ZONE_TABLE_LONG},
    {MSG_SET_ZONES, "MSG_SET_ZONES", kZoneTableSize, 0, Direction::kProgramToUnit,
     SendRoutine::kSend604, 0},
    {MSG_SET_ZONES_LONG, "MSG_SET_ZONES_LONG", kZoneTableLongSize, 0, Direction::kProgramToUnit,
     SendRoutine::kSend1052, 0},
    {MSG_FIRMWARE_MODE, "MSG_FIRMWARE_MODE", kShortCommandSize, 0, Direction::kProgramToUnit,
     SendRoutine::kSendVariable, 0},
    {MSG_REBOOT, "MSG_REBOOT", kShortCommandSize, 0, Direction::kProgramToUnit,
     SendRoutine::kSendVariable, 0},
};

// The catalogue's entry for a type; null for a type it does not hold.
const MessageKind* FindMessage(std::uint16_t type);

}  // namespace tesk
