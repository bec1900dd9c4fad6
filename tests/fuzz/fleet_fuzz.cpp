// SPDX-License-Identifier: MIT

// Any sequence of fleet events: announces (as the listener widens them, and
// of any size), idle passes of the event loop, selections, status replies
// and zone tables, Scans and every command on the selected unit, driven
// through tesk::Fleet exactly as the main frame drives it, on a fake clock.
//
// Each event is an opcode byte (low four bits the event, the rest its
// parameters) and the bytes the event takes; input that runs out reads as
// zeros. After every event the run checks what must always hold: the rows
// (as the frame inserts them from the fleet's answers) are the registry's
// records, once each, in ascending case-blind order of host name with equal
// names in arrival order; every row resolves to the first record of its MAC;
// a count written to the status bar is the registry's; and every command
// built has its message's exact length, its type, the unit identifier and
// the address of the announce that made the unit; a reply from another
// unit's address is dropped without a word and changes nothing. Every block is allocated
// at exactly its size, so a read past one is AddressSanitizer's finding.

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "protocol/announce.h"
#include "protocol/messages.h"
#include "protocol/transport.h"
#include "tests/fuzz/fuzz_check.h"
#include "units/fleet.h"

namespace {

using namespace tesk;
using fuzz::Fold;
using Clock = std::chrono::steady_clock;

// Registry size at which the run does what Scan does, to keep inputs fast:
// the checks after each event are quadratic in it. Sixteen MACs are used,
// so duplicates are still common.
constexpr std::size_t kMaxRecords = 16;
// A clock step per unit of an opcode's upper bits: a few steps pass a slice.
constexpr auto kClockStep = std::chrono::milliseconds(20);

enum Event : std::uint8_t {
  kAnnounce = 0,     // six bytes: two name bytes, MAC byte, flags, address byte, id byte
  kRawAnnounce = 1,  // a size byte (0: 84), then a placed run (Input::Placed)
  kIdlePass = 2,
  kSelect = 3,     // one byte: selected count and row
  kStatus = 4,     // a size byte (even: 392), a sender byte, a placed run (Input::Placed)
  kZoneTable = 5,  // a size byte (0-1: 604, 2-3: 1052, else itself), a sender byte, a run
  kScan = 6,
  kUpdateNetwork = 7,  // ten bytes: mode, three addresses' last bytes, six name bytes
  kUpdateNtp = 8,      // eight bytes: enabled and address byte per server
  kUpdateZones = 9,
  kReboot = 10,
  kFirmwareMode = 11,
  kSetZones = 12,  // the dialog's OK on the unit the last zone table loaded into
  kDeferred = 13,  // the count write that was put off runs
  kActivate = 14,  // a double click or Enter on the selection
  kEventCount = 15,
};

// The exact length of every command a unit is sent, written out again.
std::size_t CommandLength(std::uint16_t type) {
  switch (type) {
    case MSG_GET_STATUS:
    case MSG_GET_ZONES:
    case MSG_GET_ZONES_LONG:
    case MSG_REBOOT:
    case MSG_FIRMWARE_MODE:
      return 16;
    case MSG_SET_NETWORK:
      return 266;
    case MSG_SET_NTP:
      return 320;
    case MSG_SET_ZONES:
      return 604;
    case MSG_SET_ZONES_LONG:
      return 1052;
    default:
      return 0;
  }
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Done() const { return m_pos >= m_size; }
  std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  // A block of `size` bytes, zero but for one run the input places in it:
  // an offset byte (in steps of four bytes), a length byte, then that many
  // bytes, those past the block's end read and dropped. Blocks are up to a
  // thousand bytes long: filled from the input they would swallow every
  // event after them in an input of a useful length.
  Block Placed(std::size_t size) {
    Block b = Block::Zeroed(size);
    FUZZ_CHECK(b || size == 0);
    const std::size_t at = std::size_t{Byte()} * 4;
    const std::size_t length = Byte();
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint8_t value = Byte();
      if (at + i < size) b.data()[at + i] = value;
    }
    return b;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

class Run {
 public:
  Run() : m_fleet([this] { return m_now; }) {
    m_fleet.SetRowSink([this](const ListedRow& listed) { Inserted(listed); });
    m_now = Clock::time_point{} + std::chrono::hours(1);
  }

  void Step(Input& in) {
    const std::uint8_t op = in.Byte();
    const int event = (op & 0x0F) % kEventCount;
    const bool moreQueued = (op & 0x10) != 0;
    m_now += kClockStep * (op >> 5);
    switch (event) {
      case kAnnounce:
        Announce(CompactAnnounce(in), moreQueued);
        break;
      case kRawAnnounce: {
        const std::uint8_t size = in.Byte();
        Announce(in.Placed(size == 0 ? kAnnounceSize : size), moreQueued);
        break;
      }
      case kIdlePass:
        if (m_fleet.WaitingAnnounces() > 0) {
          m_fleet.ListWaitingSlice();
          ShowCount();
        }
        m_fleet.EndOfPass();
        break;
      case kSelect:
        Select(in.Byte());
        break;
      case kStatus: {
        const std::uint8_t size = in.Byte();
        const std::uint32_t source = Sender(in.Byte());
        Status(in.Placed(size % 2 == 0 ? kStatusSize : size), source);
        break;
      }
      case kZoneTable: {
        const std::uint8_t size = in.Byte();
        const std::uint32_t source = Sender(in.Byte());
        ZoneTable(in.Placed(size < 2   ? kZoneTableSize
                            : size < 4 ? kZoneTableLongSize
                                       : size),
                  source);
        break;
      }
      case kScan:
        Clear();
        break;
      case kUpdateNetwork:
        UpdateNetwork(in);
        break;
      case kUpdateNtp:
        UpdateNtp(in);
        break;
      case kUpdateZones:
        if (CClockNode* unit = Choose(UnitAction::kUpdateZones)) {
          FUZZ_CHECK(IsZoneDisplay(unit->DeviceType()));
          Check(ZoneRequestFor(unit->Announce()), *unit, MSG_GET_ZONES, MSG_GET_ZONES_LONG);
        }
        break;
      case kReboot:
        if (CClockNode* unit = Choose(UnitAction::kReboot)) {
          Check(RebootFor(unit->Announce()), *unit, MSG_REBOOT, MSG_REBOOT);
        }
        break;
      case kFirmwareMode:
        if (CClockNode* unit = Choose(UnitAction::kFirmwareMode)) {
          Check(FirmwareModeFor(unit->Announce()), *unit, MSG_FIRMWARE_MODE, MSG_FIRMWARE_MODE);
        }
        break;
      case kSetZones:
        if (m_zoneUnit) {
          Check(SetZonesFor(m_zoneUnit->Announce(), m_zoneUnit->Zones()), *m_zoneUnit,
                MSG_SET_ZONES, MSG_SET_ZONES_LONG);
        }
        break;
      case kDeferred:
        if (m_countDeferred) ShowCount();
        break;
      case kActivate:
        Activate();
        break;
    }
    if (m_fleet.Units().GetCount() >= kMaxRecords) Clear();
    CheckFleet();
  }

 private:
  // An announce as a unit sends it, from a few bytes: names short and of
  // few letters so that equal and case-blind equal names are common, MACs of
  // few values so that duplicates are.
  static Block CompactAnnounce(Input& in) {
    Block b = Block::Zeroed(kAnnounceSize);
    std::uint8_t* a = b.data();
    WriteU16(a, MSG_ANNOUNCE);
    const std::uint8_t name0 = in.Byte();
    const std::uint8_t name1 = in.Byte();
    a[announce::kHostName] = static_cast<std::uint8_t>((name0 & 0x80) ? name0 : "aAbB"[name0 & 3]);
    a[announce::kHostName + 1] = static_cast<std::uint8_t>((name1 & 0x80) ? 0 : "xXy"[name1 % 3]);
    a[announce::kMac + 5] = in.Byte() & 0x0F;
    const std::uint8_t flags = in.Byte();
    WriteU32(a + announce::kDeviceType, (flags & 1) ? 0x00010003u : 0x00020408u);
    WriteU16(a + announce::kSoftwareVersion, (flags & 2) ? 0x0254 : 0x0253);
    a[announce::kIpMode] = static_cast<std::uint8_t>((flags >> 2) & 3);
    a[announce::kAddress] = (flags & 0x10) ? 0 : 10;
    a[announce::kAddress + 3] = in.Byte();
    const std::uint8_t id = in.Byte();
    for (std::size_t i = 0; i < header::kUnitIdSize; ++i) {
      a[announce::kUnitId + i] = static_cast<std::uint8_t>(id + i);
    }
    return b;
  }

  // The address a reply came from: unknown (0), the limited broadcast
  // (255), or one of the addresses compact announces give units, 10.0.0.b
  // or 0.0.0.b, so that it often is the selected unit's own.
  static std::uint32_t Sender(std::uint8_t b) {
    if (b == 0) return kAddressAny;
    if (b == 0xFF) return kAddressBroadcast;
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>((b & 0x80) ? 0 : 10), 0, 0,
                                   static_cast<std::uint8_t>(b & 0x7F)};
    return ReadAddress(bytes);
  }

  // Whether a reply from `source` is the expected unit's, written out again:
  // any sender for a unit that announced no address of its own or when the
  // sender is unknown, else only the unit's own address.
  static bool FromUnit(const CClockNode& unit, std::uint32_t source) {
    const std::uint32_t own = unit.Address();
    return own == 0 || own == 0xFFFFFFFFu || source == 0 || source == 0xFFFFFFFFu || source == own;
  }

  void Announce(Block block, bool moreQueued) {
    const bool accepted = block.size() == kAnnounceSize;
    if (accepted) m_pendingAnnounces.emplace_back(block.data(), block.data() + block.size());
    const std::size_t before = m_fleet.Units().GetCount() + m_fleet.WaitingAnnounces();
    const CountUpdate update = m_fleet.TakeAnnounce(std::move(block), moreQueued);
    const std::size_t after = m_fleet.Units().GetCount() + m_fleet.WaitingAnnounces();
    FUZZ_CHECK(after == before + (accepted ? 1 : 0));
    if (!accepted) FUZZ_CHECK(update == CountUpdate::kNone);
    if (update == CountUpdate::kShowNow) {
      FUZZ_CHECK(!moreQueued);
      ShowCount();
    } else if (update == CountUpdate::kShowLater) {
      FUZZ_CHECK(moreQueued && !m_countDeferred);
      m_countDeferred = true;
    }
  }

  // The frame's list: a row inserted where the fleet says, the first unit
  // of a scan selected.
  void Inserted(const ListedRow& listed) {
    FUZZ_CHECK(listed.row >= 0 && listed.row <= static_cast<long>(m_rows.size()));
    FUZZ_CHECK(!m_pendingAnnounces.empty());
    // Listed in arrival order: this record is the oldest announce not yet
    // listed, byte for byte.
    const std::vector<std::uint8_t> sent = std::move(m_pendingAnnounces.front());
    m_pendingAnnounces.erase(m_pendingAnnounces.begin());
    FUZZ_CHECK(m_fleet.Units().GetLast() && m_fleet.Units().GetLast()->GetData() == listed.unit);
    m_sent[listed.unit] = sent;
    m_arrival[listed.unit] = m_arrivals++;
    m_firstOfMac.emplace(listed.unit->MacText(), listed.unit);
    m_rows.insert(m_rows.begin() + listed.row, listed.unit);
    FUZZ_CHECK(listed.select == (m_fleet.Units().GetCount() == 1));
    m_listedSinceClear = true;
    if (listed.select) {
      // Selected by itself, so shown and asked for its status.
      m_selectedCount = 1;
      m_selectedRow = 0;
      const UnitChoice choice = m_fleet.Selected(0);
      FUZZ_CHECK(choice.unit == listed.unit && !choice.refusal);
      Check(StatusRequestFor(choice.unit->Announce()), *choice.unit, MSG_GET_STATUS, 0);
    } else if (m_selectedRow >= listed.row) {
      ++m_selectedRow;  // the selected row moves down with the rows above it
    }
  }

  void ShowCount() {
    const std::size_t shown = m_fleet.TakeCountToShow();
    m_countDeferred = false;
    if (m_listedSinceClear) FUZZ_CHECK(shown == m_fleet.Units().GetCount());
    Fold(shown);
  }

  void Clear() {
    m_fleet.Clear();
    m_rows.clear();
    m_sent.clear();
    m_arrival.clear();
    m_firstOfMac.clear();
    m_pendingAnnounces.clear();
    m_zoneUnit = nullptr;
    m_selectedCount = 0;
    m_selectedRow = -1;
    m_listedSinceClear = false;
  }

  // The operator's selection, and what the frame does when one row gets
  // selected: show its record and ask the unit for its status. Rows past
  // the fleet's stand for rows inserted behind the frame's back.
  void Select(std::uint8_t b) {
    const long rows = static_cast<long>(m_rows.size());
    m_selectedCount = b & 3;
    m_selectedRow = m_selectedCount == 0 ? -1 : static_cast<long>((b >> 2) % (rows + 2)) - 1;
    if (m_selectedCount != 1 || m_selectedRow < 0) return;
    SelectedOne();
  }

  // The one selected row shown and its unit asked for its status, as
  // selecting it or activating it does.
  void SelectedOne() {
    const UnitChoice choice = m_fleet.Selected(m_selectedRow);
    FUZZ_CHECK((choice.unit == nullptr) == (m_selectedRow >= static_cast<long>(m_rows.size())));
    FUZZ_CHECK((choice.refusal == nullptr) == (choice.unit != nullptr));
    if (choice.unit)
      Check(StatusRequestFor(choice.unit->Announce()), *choice.unit, MSG_GET_STATUS, 0);
  }

  // An activation marks the one selected row and selects it again; an empty
  // or multiple selection is refused with a box, and a count of one with no
  // row selected is let go without one.
  void Activate() {
    const char* refusal = nullptr;
    const long row = m_fleet.ChooseForActivation(m_selectedCount, m_selectedRow, &refusal);
    FUZZ_CHECK(row == (m_selectedCount == 1 ? m_selectedRow : -1));
    FUZZ_CHECK((refusal != nullptr) == (m_selectedCount != 1));
    Fold(refusal ? std::strlen(refusal) : 0);
    if (row >= 0) SelectedOne();
  }

  // The unit a rule must choose, or null: the first record of the selected
  // row's MAC when exactly one row in range is selected.
  const CClockNode* Expected() const {
    if (m_selectedCount != 1 || m_selectedRow < 0) return nullptr;
    if (m_selectedRow >= static_cast<long>(m_rows.size())) return nullptr;
    return m_firstOfMac.at(m_rows[static_cast<std::size_t>(m_selectedRow)]->MacText());
  }

  CClockNode* Choose(UnitAction action) {
    const UnitChoice choice = m_fleet.ChooseFor(action, m_selectedCount, m_selectedRow);
    FUZZ_CHECK(choice.unit == nullptr || choice.refusal == nullptr);
    if (choice.unit) FUZZ_CHECK(choice.unit == Expected());
    if (m_selectedCount != 1) FUZZ_CHECK(choice.refusal != nullptr && !choice.unit);
    if (!Expected()) FUZZ_CHECK(!choice.unit);
    Fold(choice.refusal ? std::strlen(choice.refusal) : 0);
    return choice.unit;
  }

  void Status(Block block, std::uint32_t source) {
    const bool rightSize = block.size() == kStatusSize;
    const CClockNode* expected = Expected();
    const bool hadStatus = expected && expected->LastStatus().has_value();
    const std::uint8_t syncBefore = hadStatus ? expected->LastStatus()->syncSource : 0;
    const UnitChoice choice =
        m_fleet.TakeStatus(std::move(block), source, m_selectedCount, m_selectedRow);
    FUZZ_CHECK(choice.unit == nullptr || choice.refusal == nullptr);
    if (!rightSize) FUZZ_CHECK(!choice.unit && !choice.refusal);
    if (rightSize && expected && !FromUnit(*expected, source)) {
      // Another unit's reply: dropped without a word, the kept one untouched.
      FUZZ_CHECK(!choice.unit && !choice.refusal);
      FUZZ_CHECK(expected->LastStatus().has_value() == hadStatus);
      if (hadStatus) FUZZ_CHECK(expected->LastStatus()->syncSource == syncBefore);
      return;
    }
    if (rightSize) FUZZ_CHECK(choice.unit == expected);
    if (choice.unit) {
      FUZZ_CHECK(choice.unit->LastStatus().has_value());
      Fold(choice.unit->SyncSourceText());
    }
  }

  void ZoneTable(Block table, std::uint32_t source) {
    const std::size_t size = table.size();
    const CClockNode* expected = Expected();
    const UnitChoice choice =
        m_fleet.TakeZoneTable(std::move(table), source, m_selectedCount, m_selectedRow);
    FUZZ_CHECK(choice.unit == nullptr || choice.refusal == nullptr);
    if (expected && !FromUnit(*expected, source)) FUZZ_CHECK(!choice.unit && !choice.refusal);
    if (!choice.unit) return;
    FUZZ_CHECK(choice.unit == Expected());
    // Taken only in the form the unit's software speaks.
    FUZZ_CHECK(size == (UsesLongZoneForm(choice.unit->SoftwareVersion()) ? kZoneTableLongSize
                                                                         : kZoneTableSize));
    m_zoneUnit = choice.unit;
  }

  void UpdateNetwork(Input& in) {
    NetworkSettings chosen;
    chosen.ipMode = static_cast<std::int8_t>(in.Byte()) % 4;
    chosen.address = static_cast<std::uint32_t>(in.Byte()) << 24 | 10;
    chosen.subnet = static_cast<std::uint32_t>(in.Byte()) << 24 | 0xFFFFFF;
    chosen.gateway = static_cast<std::uint32_t>(in.Byte()) << 24 | 10;
    char name[7] = {};
    for (int i = 0; i < 6; ++i) name[i] = static_cast<char>(in.Byte() & 0x7F);
    chosen.hostName = wxString::FromAscii(name);
    CClockNode* unit = Choose(UnitAction::kUpdateNetwork);
    if (!unit) return;
    Fold(CurrentNetwork(unit->Announce()).hostName);
    Check(SetNetworkFor(unit->Announce(), chosen), *unit, MSG_SET_NETWORK, 0);
  }

  void UpdateNtp(Input& in) {
    NtpServerSettings chosen;
    for (NtpServerSetting& s : chosen) {
      s.enabled = in.Byte() & 1;
      s.address = static_cast<std::uint32_t>(in.Byte()) << 24 | 10;
    }
    CClockNode* unit = Choose(UnitAction::kUpdateNtp);
    if (!unit) return;
    FUZZ_CHECK(unit->LastStatus().has_value() && unit->IpMode() <= kIpModeDhcp);
    for (const NtpServerSetting& s : CurrentNtpServers(unit->LastStatus())) Fold(s.address);
    Check(SetNtpFor(unit->Announce(), chosen), *unit, MSG_SET_NTP, 0);
  }

  // A built command: one of the types the action may take (`other` 0 when
  // there is one), that type's exact length, the header as the announce that
  // made the unit gives it, and that announce's address as destination.
  void Check(const UnitCommand& c, const CClockNode& unit, std::uint16_t type,
             std::uint16_t other) {
    FUZZ_CHECK(c.type == type || (other != 0 && c.type == other));
    FUZZ_CHECK(c.bytes.size() == CommandLength(c.type));
    FUZZ_CHECK(ReadU16(c.bytes.data()) == c.type);
    FUZZ_CHECK(c.bytes[2] == 0 && c.bytes[3] == 0);
    const auto sent = m_sent.find(&unit);
    FUZZ_CHECK(sent != m_sent.end());
    const std::uint8_t* announce = sent->second.data();
    FUZZ_CHECK(std::memcmp(c.bytes.data() + header::kUnitIdOffset, announce + announce::kUnitId,
                           header::kUnitIdSize) == 0);
    FUZZ_CHECK(c.address == ReadAddress(announce + announce::kAddress));
    Fold(c.bytes.data(), c.bytes.size());
  }

  void CheckFleet() const {
    const CClockNodeList& units = m_fleet.Units();
    FUZZ_CHECK(m_rows.size() == units.GetCount());
    FUZZ_CHECK(m_fleet.RowCount() == static_cast<long>(m_rows.size()));
    FUZZ_CHECK(m_pendingAnnounces.size() == m_fleet.WaitingAnnounces());
    // The rows are the records, once each.
    std::vector<const CClockNode*> records;
    for (auto node = units.GetFirst(); node; node = node->GetNext()) {
      records.push_back(node->GetData());
    }
    std::vector<const CClockNode*> rows = m_rows;
    std::sort(records.begin(), records.end());
    std::sort(rows.begin(), rows.end());
    FUZZ_CHECK(rows == records);
    // In order, equal names in arrival order, each row resolving to the
    // first record of its MAC.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
      const long row = static_cast<long>(i);
      FUZZ_CHECK(m_fleet.UnitAtRow(row) == m_firstOfMac.at(m_rows[i]->MacText()));
      if (i == 0) continue;
      const int order = m_rows[i - 1]->HostName().CmpNoCase(m_rows[i]->HostName());
      FUZZ_CHECK(order <= 0);
      if (order == 0) FUZZ_CHECK(m_arrival.at(m_rows[i - 1]) < m_arrival.at(m_rows[i]));
    }
    FUZZ_CHECK(m_fleet.UnitAtRow(-1) == nullptr);
    FUZZ_CHECK(m_fleet.UnitAtRow(m_fleet.RowCount()) == nullptr);
  }

  Clock::time_point m_now;
  Fleet m_fleet;
  std::vector<const CClockNode*> m_rows;                          // the frame's list, top to bottom
  std::map<const CClockNode*, std::vector<std::uint8_t>> m_sent;  // each record's announce
  std::map<const CClockNode*, std::size_t> m_arrival;
  std::map<wxString, const CClockNode*> m_firstOfMac;  // the record each MAC resolves to
  std::size_t m_arrivals = 0;
  std::vector<std::vector<std::uint8_t>> m_pendingAnnounces;  // accepted, not yet listed
  const CClockNode* m_zoneUnit = nullptr;
  int m_selectedCount = 0;
  long m_selectedRow = -1;
  bool m_countDeferred = false;
  bool m_listedSinceClear = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  Run run;
  while (!in.Done()) run.Step(in);
  return 0;
}
