// SPDX-License-Identifier: MIT

// Any bytes from the network, through screening and then through the unit
// record exactly as the main window's handlers take them.
//
// The input is a run of datagrams, each a 16-bit little-endian length and
// that many bytes (the last one takes whatever is left), so that one input
// can announce a unit, report its status and send it zone tables in turn.
// Every datagram goes through Screen(); every block it accepts travels in the
// listener's event, and goes where the GUI thread would put it, and every text the record makes is
// folded into the sink, as the list, the detail pane and the dialogs would read them.

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "protocol/announce.h"
#include "protocol/messages.h"
#include "protocol/narrow_text.h"
#include "protocol/screening.h"
#include "protocol/set_zones.h"
#include "protocol/unit_event.h"
#include "tests/fuzz/fuzz_check.h"
#include "ui/detail_text.h"
#include "units/clock_node.h"
#include "units/format.h"

namespace {

using namespace tesk;
using fuzz::Fold;

// Registry size at which the run does what Scan does: clear it.
constexpr std::size_t kMaxRecords = 32;

// The acceptance table, written out again as the wire dictates, so that the
// screening's answer is checked rather than trusted.
int ExpectedEvent(std::uint16_t type, std::size_t length, std::size_t* blockSize) {
  struct Row {
    std::uint16_t type;
    std::size_t length;
    std::size_t block;
    int id;
  };
  static constexpr Row kRows[] = {
      {MSG_ANNOUNCE, 76, 84, ID_UNIT_ANNOUNCE},
      {MSG_ANNOUNCE, 84, 84, ID_UNIT_ANNOUNCE},
      {MSG_STATUS, 392, 392, ID_UNIT_STATUS},
      {MSG_ZONE_TABLE, 604, 604, ID_ZONE_TABLE},
      {MSG_ZONE_TABLE_LONG, 1052, 1052, ID_ZONE_TABLE_LONG},
  };
  for (const Row& r : kRows) {
    if (r.type == type && r.length == length) {
      *blockSize = r.block;
      return r.id;
    }
  }
  return 0;
}

void CheckScreened(const std::uint8_t* data, std::size_t length, const Screened& s) {
  std::size_t blockSize = 0;
  const int expected = length >= 2 ? ExpectedEvent(ReadU16(data), length, &blockSize) : 0;
  FUZZ_CHECK(s.eventId == expected);
  if (expected == 0) {
    FUZZ_CHECK(!s.block);  // a dropped datagram allocates nothing
    FUZZ_CHECK(s.block.size() == 0);
    return;
  }
  FUZZ_CHECK(s.block && s.block.size() == blockSize);
  FUZZ_CHECK(std::memcmp(s.block.data(), data, length) == 0);
  for (std::size_t i = length; i < blockSize; ++i) FUZZ_CHECK(s.block.data()[i] == 0);
}

void FoldRecord(const CClockNode& node) {
  Fold(node.HostName());
  Fold(node.MacText());
  Fold(node.AddressText());
  Fold(node.SubnetText());
  Fold(node.GatewayText());
  Fold(node.IpModeText());
  Fold(node.BootloaderVersionText());
  Fold(node.SoftwareVersionText());
  Fold(node.TimeZoneVersionText());
  Fold(node.SyncSourceText());
  Fold(node.LockedText());
  Fold(FormatDeviceType(node.DeviceType()));
  Fold(ModelLabel(node.DeviceType()));
  Fold(IsZoneDisplay(node.DeviceType()));
  Fold(node.Address());
  const UnitId id = node.UnitId();
  Fold(id.data(), id.size());
  Fold(UnitInfoText(node));
  Fold(SyncInfoText(node));
  for (const NtpServerTexts& s : node.NtpServers()) {
    Fold(s.enabled);
    Fold(s.enabledText);
    Fold(s.addressModeText);
    Fold(s.addressText);
    Fold(s.statusText);
    Fold(s.lockStateText);
  }
}

// What the time zone dialog reads: each legend as text, up to its length.
void FoldZones(const ZoneTable& z) {
  Fold(z.zonesPerPageCode);
  Fold(z.pageCount);
  Fold(z.holdTime);
  FUZZ_CHECK(z.zonesPerPageCode <= 15);
  FUZZ_CHECK(z.pageCount >= zones::kMinPageCount && z.pageCount <= zones::kMaxPageCount);
  FUZZ_CHECK(z.holdTime >= zones::kMinHoldTime && z.holdTime <= zones::kMaxHoldTime);
  for (std::size_t j = 0; j < ZoneTable::kZones; ++j) {
    FUZZ_CHECK(z.legendLength[j] <= zones::kLegendMaxLength);
    FUZZ_CHECK(z.legend[j][z.legendLength[j]] == 0);
    FUZZ_CHECK(z.legend[j][10] == 0 && z.legend[j][11] == 0);
    Fold(z.location[j]);
    Fold(z.flags[j]);
    Fold(DecodeLegend(z.legend[j].data(), z.legendLength[j]));
  }
}

// A set written from the record: header as built, every entry in range, and
// every byte the layout does not fill still zero.
void CheckSet(const std::vector<std::uint8_t>& set, std::uint16_t type, const UnitId& id,
              std::size_t zoneCount, std::uint8_t legendMask) {
  FUZZ_CHECK(ReadU16(set.data()) == type);
  FUZZ_CHECK(set[2] == 0 && set[3] == 0);
  FUZZ_CHECK(std::equal(id.begin(), id.end(), set.begin() + header::kUnitIdOffset));
  for (std::size_t i = 16; i < zones::kPageCount; ++i) FUZZ_CHECK(set[i] == 0);
  if (type == MSG_SET_ZONES) {
    FUZZ_CHECK(set[zones::kPageCount] == 0 && set[zones::kHoldTime] == 0);
  } else {
    FUZZ_CHECK(set[zones::kPageCount] >= 1 && set[zones::kPageCount] <= 3);
    FUZZ_CHECK(set[zones::kHoldTime] >= 1 && set[zones::kHoldTime] <= 20);
  }
  for (std::size_t i = zones::kZonesPerPage; i < zones::kFirstEntry; ++i) FUZZ_CHECK(set[i] == 0);
  FUZZ_CHECK(set.size() == zones::EntryOffset(zoneCount));
  for (std::size_t j = 0; j < zoneCount; ++j) {
    const std::uint8_t* e = set.data() + zones::EntryOffset(j);
    for (std::size_t i = 1; i < zones::kEntryFlags; ++i) FUZZ_CHECK(e[i] == 0);
    FUZZ_CHECK((e[zones::kEntryFlags] & ~zones::kSentFlagsMask) == 0);
    const std::uint8_t length = e[zones::kEntryLegendLength];
    FUZZ_CHECK(length <= zones::kLegendMaxLength);
    FUZZ_CHECK(e[18] == 0 && e[19] == 0);
    const std::uint8_t* legend = e + zones::kEntryLegend;
    FUZZ_CHECK(legend[length] == 0 && legend[10] == 0 && legend[11] == 0);
    for (std::size_t i = 0; i < zones::kLegendFieldSize; ++i) {
      FUZZ_CHECK((legend[i] & ~legendMask) == 0);
    }
  }
}

// A reply that loaded goes back out as it came, but for the masks the set
// applies: location, low two flag bits, length modulo 11, the legend.
void CheckRoundTrip(const std::vector<std::uint8_t>& reply, const std::vector<std::uint8_t>& set,
                    std::size_t zoneCount, std::uint8_t legendMask) {
  for (std::size_t j = 0; j < zoneCount; ++j) {
    const std::uint8_t* in = reply.data() + zones::EntryOffset(j);
    const std::uint8_t* out = set.data() + zones::EntryOffset(j);
    FUZZ_CHECK(out[zones::kEntryLocation] == in[zones::kEntryLocation]);
    FUZZ_CHECK(out[zones::kEntryFlags] == (in[zones::kEntryFlags] & zones::kSentFlagsMask));
    const std::size_t length = in[zones::kEntryLegendLength] % (zones::kLegendMaxLength + 1);
    FUZZ_CHECK(out[zones::kEntryLegendLength] == length);
    for (std::size_t i = 0; i < length; ++i) {
      FUZZ_CHECK(out[zones::kEntryLegend + i] == (in[zones::kEntryLegend + i] & legendMask));
    }
  }
  if (zoneCount == zones::kLongCount) {
    const std::uint8_t pages = reply[zones::kPageCount] & 0x0F;
    const std::uint8_t hold = reply[zones::kHoldTime];
    FUZZ_CHECK(set[zones::kPageCount] == (pages >= 1 && pages <= 3 ? pages : 1));
    FUZZ_CHECK(set[zones::kHoldTime] == (hold >= 1 && hold <= 20 ? hold : 10));
  }
}

// The set commands the time zone dialog's OK would send, both forms.
void WriteBothSets(const CClockNode& node, std::vector<std::uint8_t>* shortSet,
                   std::vector<std::uint8_t>* longSet) {
  const UnitId id = node.UnitId();
  *shortSet = BuildSetZones(id, node.Zones(), false);
  *longSet = BuildSetZones(id, node.Zones(), true);
  CheckSet(*shortSet, MSG_SET_ZONES, id, zones::kShortCount, zones::kShortLegendMask);
  CheckSet(*longSet, MSG_SET_ZONES_LONG, id, zones::kLongCount, 0xFF);
  Fold(shortSet->data(), shortSet->size());
  Fold(longSet->data(), longSet->size());
}

// The announce handler: a new record appended under its MAC text.
void OnAnnounce(CClockNodeList& units, Block block) {
  CClockNode* node = AppendUnit(units, std::make_unique<CClockNode>(std::move(block)));
  FUZZ_CHECK(node->AnnounceBlock().data() != nullptr);
  FUZZ_CHECK(node->MacText().length() == 17);
  FoldRecord(*node);
  const auto request = BuildShortCommand(MSG_GET_STATUS, node->UnitId());
  Fold(request.data(), request.size());
}

// The first unit of a scan is selected at once; replies go to it.
CClockNode* Selected(const CClockNodeList& units) {
  if (units.empty()) return nullptr;
  CClockNode* first = units.GetFirst()->GetData();
  CClockNode* found = FindUnit(units, first->MacText());
  FUZZ_CHECK(found == first);
  return found;
}

void OnStatus(CClockNodeList& units, Block block) {
  CClockNode* node = Selected(units);
  if (!node) return;  // the handler frees the block
  const std::vector<std::uint8_t> copy(block.data(), block.data() + block.size());
  node->UpdateStatus(std::move(block));
  FUZZ_CHECK(node->StatusBlock().data() != nullptr);
  FUZZ_CHECK(std::memcmp(node->StatusBlock().data(), copy.data(), copy.size()) == 0);
  FoldRecord(*node);
}

// The zone reply handler picks the form by the unit's software version, not
// by the event: a reply of the other size must be refused unread.
void OnZoneTable(CClockNodeList& units, Block block) {
  CClockNode* node = Selected(units);
  if (!node) return;
  const std::vector<std::uint8_t> reply(block.data(), block.data() + block.size());
  const bool useLong = UsesLongZoneForm(node->SoftwareVersion());
  const bool sizeMatches = reply.size() == (useLong ? kZoneTableLongSize : kZoneTableSize);
  const bool loaded = useLong ? node->SetLongZoneBlock(std::move(block))
                              : node->SetShortZoneBlock(std::move(block));
  FUZZ_CHECK(loaded == sizeMatches);
  const std::uint8_t* kept = useLong ? node->LongZoneBlock().data() : node->ShortZoneBlock().data();
  if (loaded) FUZZ_CHECK(kept && std::memcmp(kept, reply.data(), reply.size()) == 0);
  FoldZones(node->Zones());

  std::vector<std::uint8_t> shortSet, longSet;
  WriteBothSets(*node, &shortSet, &longSet);
  if (loaded && useLong) CheckRoundTrip(reply, longSet, zones::kLongCount, 0xFF);
  if (loaded && !useLong) {
    CheckRoundTrip(reply, shortSet, zones::kShortCount, zones::kShortLegendMask);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CClockNodeList units(wxKEY_STRING);
  std::size_t at = 0;
  while (at < size) {
    std::size_t length = size - at;
    const std::uint8_t* datagram = data + at;
    if (length >= 2) {
      length = std::min<std::size_t>(ReadU16(datagram), length - 2);
      datagram += 2;
      at += 2;
    }
    at += length;

    // The datagram alone in a buffer of its own size, so that any read past
    // its end is caught.
    const std::vector<std::uint8_t> bytes(datagram, datagram + length);
    Screened s = Screen(bytes.data(), bytes.size());
    CheckScreened(bytes.data(), bytes.size(), s);
    if (s.eventId == 0) continue;

    // The hand-over: the block travels in the event; a copy of the event
    // (as posting makes) carries a copy of its own.
    CUnitDataEvent posted(s.eventId, std::move(s.block));
    FUZZ_CHECK(posted.GetId() == s.eventId && posted.GetEventType() == wxEVT_MENU);
    std::unique_ptr<wxEvent> copy(posted.Clone());
    Block taken = TakeUnitData(static_cast<wxCommandEvent&>(*copy));
    FUZZ_CHECK(taken.size() == posted.PeekBlock().size());
    FUZZ_CHECK(std::memcmp(taken.data(), posted.PeekBlock().data(), taken.size()) == 0);
    FUZZ_CHECK(!TakeUnitData(static_cast<wxCommandEvent&>(*copy)));  // taken once only
    switch (s.eventId) {
      case ID_UNIT_ANNOUNCE:
        if (units.size() >= kMaxRecords) ClearUnits(units);
        OnAnnounce(units, std::move(taken));
        break;
      case ID_UNIT_STATUS:
        OnStatus(units, std::move(taken));
        break;
      case ID_ZONE_TABLE:
      case ID_ZONE_TABLE_LONG:
        OnZoneTable(units, std::move(taken));
        break;
      default:
        break;
    }
  }
  ClearUnits(units);
  return 0;
}
