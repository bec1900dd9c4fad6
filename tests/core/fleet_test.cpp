// SPDX-License-Identifier: MIT

#include "units/fleet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/transport.h"
#include "tests/support/screened_block.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk::test {
namespace {

using unitwire::AnnounceBytes;
using unitwire::AnnounceFields;
using unitwire::Bytes;
using unitwire::Ip;
using unitwire::NtpServerFields;
using unitwire::StatusBytes;
using unitwire::StatusFields;
using unitwire::ZoneTableBytes;
using unitwire::ZoneTableFields;

using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// A clock that moves only when told, and by a fixed step each time it is
// read when a step is set: listing then "takes" that long per unit.
struct FakeClock {
  TimePoint now = TimePoint{} + std::chrono::hours(1);
  std::chrono::steady_clock::duration stepPerRead{};
  TimePoint Read() {
    const TimePoint t = now;
    now += stepPerRead;
    return t;
  }
};

AnnounceFields Named(const std::string& hostName, std::uint8_t last) {
  AnnounceFields f;
  f.hostName = hostName;
  f.mac[5] = last;
  f.address = Ip(10, 0, 0, last);
  f.unitId.fill(last);
  return f;
}

class FleetTest : public testing::Test {
 protected:
  FleetTest() : m_fleet([this] { return m_clock.Read(); }) {
    m_fleet.SetRowSink([this](const ListedRow& listed) {
      m_rows.insert(m_rows.begin() + listed.row, listed.unit->HostName().utf8_string());
      if (listed.select) m_selections.push_back(listed.row);
    });
  }

  CountUpdate Announce(const AnnounceFields& f, bool moreQueued = false) {
    return m_fleet.TakeAnnounce(ToBlock(AnnounceBytes(f)), moreQueued);
  }

  // The registry's host names in arrival order.
  std::vector<std::string> Records() const {
    std::vector<std::string> names;
    for (auto node = m_fleet.Units().GetFirst(); node; node = node->GetNext()) {
      names.push_back(node->GetData()->HostName().utf8_string());
    }
    return names;
  }

  FakeClock m_clock;
  Fleet m_fleet;
  std::vector<std::string> m_rows;  // what the frame's list would show
  std::vector<long> m_selections;   // rows the fleet asked to select
};

// --- Listing and the burst's slices ------------------------------------------

TEST_F(FleetTest, RowsGoInCaseBlindOrderEqualNamesInArrivalOrderAndOnlyTheFirstIsSelected) {
  for (const auto& [name, mac] : std::vector<std::pair<std::string, int>>{
           {"tower", 1}, {"Annex", 2}, {"gate", 3}, {"annex", 4}, {"Tower", 5}}) {
    EXPECT_EQ(Announce(Named(name, static_cast<std::uint8_t>(mac))), CountUpdate::kShowNow);
  }
  EXPECT_EQ(m_rows, (std::vector<std::string>{"Annex", "annex", "gate", "tower", "Tower"}));
  EXPECT_EQ(Records(), (std::vector<std::string>{"tower", "Annex", "gate", "annex", "Tower"}));
  EXPECT_EQ(m_selections, std::vector<long>{0});
  EXPECT_EQ(m_fleet.RowCount(), 5);
  EXPECT_EQ(m_fleet.TakeCountToShow(), 5u);
  for (long row = 0; row < m_fleet.RowCount(); ++row) {
    EXPECT_EQ(m_fleet.UnitAtRow(row)->HostName().utf8_string(), m_rows[row]) << row;
  }
  EXPECT_EQ(m_fleet.UnitAtRow(-1), nullptr);
  EXPECT_EQ(m_fleet.UnitAtRow(5), nullptr);
}

TEST_F(FleetTest, AnnounceOfAnyOtherSizeIsDroppedAndChangesNothing) {
  Bytes announce = AnnounceBytes(Named("alpha", 1));
  for (std::size_t size : {std::size_t{0}, std::size_t{76}, std::size_t{83}, std::size_t{85}}) {
    announce.resize(size);
    EXPECT_EQ(m_fleet.TakeAnnounce(ToBlock(announce), true), CountUpdate::kNone) << size;
    Block raw = Block::Zeroed(size);
    EXPECT_EQ(m_fleet.TakeAnnounce(std::move(raw), false), CountUpdate::kNone) << size;
  }
  EXPECT_EQ(m_fleet.Units().GetCount(), 0u);
  EXPECT_EQ(m_fleet.WaitingAnnounces(), 0u);
  EXPECT_TRUE(m_rows.empty());
}

TEST_F(FleetTest, WhileMoreAreQueuedTheCountIsWrittenOnceAfterThem) {
  EXPECT_EQ(Announce(Named("a", 1), true), CountUpdate::kShowLater);
  EXPECT_EQ(Announce(Named("b", 2), true), CountUpdate::kNone);
  EXPECT_EQ(m_fleet.TakeCountToShow(), 2u);  // the write that was due
  EXPECT_EQ(Announce(Named("c", 3), true), CountUpdate::kShowLater);
  EXPECT_EQ(Announce(Named("d", 4), false), CountUpdate::kShowNow);
  EXPECT_EQ(m_fleet.TakeCountToShow(), 4u);
  EXPECT_EQ(m_fleet.WaitingAnnounces(), 0u);
}

TEST_F(FleetTest, OnceASliceHasPassedWithMoreQueuedAnnouncesWaitAndIdleListsThemASliceAtATime) {
  m_fleet.SetListingSlice(milliseconds(60));
  // Within the slice: listed at once.
  Announce(Named("a", 1), true);
  m_clock.now += milliseconds(59);
  Announce(Named("b", 2), true);
  EXPECT_EQ(m_fleet.WaitingAnnounces(), 0u);
  // The slice used up: this one and every later one wait, even the last of
  // the burst, behind those already waiting.
  m_clock.now += milliseconds(1);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(Announce(Named("w" + std::to_string(k), 10 + k), k < 9), CountUpdate::kNone);
  }
  EXPECT_EQ(m_fleet.WaitingAnnounces(), 10u);
  EXPECT_EQ(m_fleet.Units().GetCount(), 2u);

  // The pass ends; the next pass's idle handler lists for one slice counted
  // from its own start, 20 ms a unit: three units, the third crossing it.
  m_fleet.EndOfPass();
  m_clock.stepPerRead = milliseconds(20);
  EXPECT_TRUE(m_fleet.ListWaitingSlice());
  EXPECT_EQ(m_fleet.Units().GetCount(), 5u);
  EXPECT_EQ(m_fleet.TakeCountToShow(), 5u);
  m_fleet.EndOfPass();
  EXPECT_TRUE(m_fleet.ListWaitingSlice());
  EXPECT_EQ(m_fleet.Units().GetCount(), 8u);
  // A slow clock: everything left goes in one slice.
  m_fleet.EndOfPass();
  m_clock.stepPerRead = milliseconds(1);
  EXPECT_FALSE(m_fleet.ListWaitingSlice());
  EXPECT_EQ(m_fleet.Units().GetCount(), 12u);
  EXPECT_EQ(Records().back(), "w9");  // arrival order kept through the wait
  EXPECT_FALSE(m_fleet.ListWaitingSlice());
}

TEST_F(FleetTest, AnIdleSliceCountsFromTheFirstAnnounceOfItsPass) {
  m_fleet.SetListingSlice(milliseconds(60));
  Announce(Named("a", 1), true);
  m_clock.now += milliseconds(60);
  Announce(Named("b", 2), true);  // waits
  Announce(Named("c", 3), true);  // waits
  ASSERT_EQ(m_fleet.WaitingAnnounces(), 2u);
  // Same pass, no EndOfPass: the slice began 60 ms ago, so one is listed
  // (at least one always is) and the other goes on waiting.
  EXPECT_TRUE(m_fleet.ListWaitingSlice());
  EXPECT_EQ(m_fleet.WaitingAnnounces(), 1u);
}

TEST_F(FleetTest, ASliceOfZeroSendsEveryQueuedAnnounceButTheFirstToWait) {
  m_fleet.SetListingSlice(std::chrono::steady_clock::duration::zero());
  EXPECT_EQ(Announce(Named("a", 1), true), CountUpdate::kNone);
  EXPECT_EQ(Announce(Named("b", 2), false), CountUpdate::kNone);
  EXPECT_EQ(m_fleet.WaitingAnnounces(), 2u);
  EXPECT_TRUE(m_fleet.ListWaitingSlice());  // one row per pass
  EXPECT_FALSE(m_fleet.ListWaitingSlice());
  EXPECT_EQ(m_rows, (std::vector<std::string>{"a", "b"}));
}

TEST_F(FleetTest, ClearForgetsRecordsRowsAndWaitingAnnouncesAndTheNextScanSelectsAgain) {
  m_fleet.SetListingSlice(std::chrono::steady_clock::duration::zero());
  Announce(Named("a", 1), false);
  Announce(Named("b", 2), true);
  ASSERT_EQ(m_fleet.WaitingAnnounces(), 1u);
  m_fleet.Clear();
  m_rows.clear();
  EXPECT_EQ(m_fleet.Units().GetCount(), 0u);
  EXPECT_EQ(m_fleet.RowCount(), 0);
  EXPECT_EQ(m_fleet.WaitingAnnounces(), 0u);
  EXPECT_FALSE(m_fleet.ListWaitingSlice());
  m_fleet.EndOfPass();
  m_fleet.SetListingSlice(milliseconds(60));
  Announce(Named("new", 3));
  EXPECT_EQ(m_rows, std::vector<std::string>{"new"});
  EXPECT_EQ(m_selections, (std::vector<long>{0, 0}));
}

// --- The single-selection rule -----------------------------------------------

TEST_F(FleetTest, EachCommandsRuleRefusesWithItsOwnTextsAndChoosesTheOneSelectedUnit) {
  AnnounceFields display = Named("display", 2);
  display.deviceType = 0x00010003;
  Announce(Named("clock", 1));
  Announce(display);
  m_fleet.TakeStatus(ToBlock(StatusBytes(StatusFields{})), 0, 1, 0);  // clock has a reply
  const CClockNode* clock = m_fleet.UnitAtRow(0);
  const CClockNode* shown = m_fleet.UnitAtRow(1);
  struct Case {
    UnitAction action;
    int count;
    long row;
    const CClockNode* unit;
    std::string refusal;  // empty when a unit is chosen, or on a silent stop
  };
  const std::string reply = "Currently selected Clock software does not support this operation";
  const std::string notDisplay =
      "This device is not a World Time Zone dsiplay or requires a software update";
  const Case cases[] = {
      {UnitAction::kReboot, 1, 0, clock, ""},
      {UnitAction::kFirmwareMode, 1, 1, shown, ""},
      {UnitAction::kUpdateNetwork, 1, 1, shown, ""},
      {UnitAction::kUpdateNtp, 1, 0, clock, ""},
      {UnitAction::kUpdateNtp, 1, 1, nullptr, reply},  // no status reply yet
      {UnitAction::kUpdateZones, 1, 1, shown, ""},
      {UnitAction::kUpdateZones, 1, 0, nullptr, notDisplay},
      {UnitAction::kReboot, 2, 0, nullptr,
       "Error: Multiple units selected\n\nYou must only select one unit."},
      {UnitAction::kUpdateZones, 3, 1, nullptr,
       "Error: Multiple units selected\n\nYou must only select one unit."},
      {UnitAction::kFirmwareMode, 1, 2, nullptr,
       "Selection Error, please select unit and try again"},  // a row with no record
      {UnitAction::kReboot, 1, -1, nullptr, ""},              // the count says one, none found
  };
  for (const Case& c : cases) {
    const UnitChoice choice = m_fleet.ChooseFor(c.action, c.count, c.row);
    const std::string what =
        "action " + std::to_string(static_cast<int>(c.action)) + " row " + std::to_string(c.row);
    EXPECT_EQ(choice.unit, c.unit) << what;
    EXPECT_EQ(choice.refusal ? std::string(choice.refusal) : "", c.refusal) << what;
  }
  // An empty selection: each command's own text.
  const std::pair<UnitAction, std::string> empty[] = {
      {UnitAction::kUpdateNetwork,
       "Error: No unit seleced\n\nScan for and select a unit first before trying to change the "
       "IP address"},
      {UnitAction::kUpdateNtp, "Selection Error, please select unit and try again"},
      {UnitAction::kUpdateZones,
       "Error: No unit selected\n\nScan for and select a unit first before updating time zones"},
      {UnitAction::kReboot,
       "Error: No unit seleced\n\nScan for and select a unit first before rebooting"},
      {UnitAction::kFirmwareMode,
       "Error: No unit seleced\n\nScan for and select a unit first before fwupdating"},
  };
  for (const auto& [action, text] : empty) {
    const UnitChoice choice = m_fleet.ChooseFor(action, 0, -1);
    EXPECT_EQ(choice.unit, nullptr) << text;
    ASSERT_NE(choice.refusal, nullptr) << text;
    EXPECT_EQ(std::string(choice.refusal), text);
  }
}

TEST_F(FleetTest, NtpIsRefusedForEveryModeAboveDhcpOnceAReplyIsHeld) {
  for (std::uint8_t mode : {0, 1, 2, 3, 200}) {
    m_fleet.Clear();
    AnnounceFields f = Named("clock", 1);
    f.ipMode = mode;
    Announce(f);
    m_fleet.TakeStatus(ToBlock(StatusBytes(StatusFields{})), 0, 1, 0);
    const UnitChoice choice = m_fleet.ChooseFor(UnitAction::kUpdateNtp, 1, 0);
    EXPECT_EQ(choice.unit != nullptr, mode <= 1) << int{mode};
    if (mode > 1) {
      EXPECT_EQ(
          std::string(choice.refusal).rfind("Currently selected unit is set for full DHCP", 0), 0u);
    }
  }
}

TEST_F(FleetTest, ActivationNeedsExactlyOneSelectedRowButNoRecord) {
  Announce(Named("a", 1));
  struct Case {
    int count;
    long row;
    long result;
    std::string refusal;
  };
  const Case cases[] = {
      {1, 0, 0, ""},
      {1, 7, 7, ""},  // a row past the records is still a row to mark
      {0, -1, -1, "Error: Activate from non selected"},
      {2, 0, -1, "Error: Multiple units selected\n\nYou must only select one unit."},
      {1, -1, -1, ""},
  };
  for (const Case& c : cases) {
    const char* refusal = "unset";
    EXPECT_EQ(m_fleet.ChooseForActivation(c.count, c.row, &refusal), c.result) << c.count;
    EXPECT_EQ(refusal ? std::string(refusal) : "", c.refusal) << c.count;
  }
}

TEST_F(FleetTest, TwoRecordsWithOneMacBothResolveToTheFirst) {
  Announce(Named("alpha", 7));
  AnnounceFields second = Named("zulu", 7);
  second.unitId.fill(0x99);
  Announce(second);
  ASSERT_EQ(m_fleet.RowCount(), 2);
  EXPECT_EQ(m_fleet.UnitAtRow(1), m_fleet.UnitAtRow(0));
  EXPECT_EQ(m_fleet.Selected(1).unit->HostName(), "alpha");
  EXPECT_EQ(m_fleet.Units().GetCount(), 2u);
}

// --- Replies ------------------------------------------------------------------

TEST_F(FleetTest, AStatusReplyIsKeptByTheSelectedUnitOrRefusedByTheRule) {
  Announce(Named("a", 1));
  Announce(Named("b", 2));
  struct Case {
    int count;
    long row;
    long keptBy;  // the row whose unit takes it, -1 for none
    std::string refusal;
  };
  const Case cases[] = {
      {1, 1, 1, ""},
      {0, -1, -1, "Error: Data received with no unit selected"},
      {2, 0, -1, "Error: Multiple units selected\n\nYou must only select one unit."},
      {1, -1, -1, "Error: Data received with no unit selected 2nd check"},
      {1, 5, -1, ""},  // a row without a record: dropped without a word
  };
  for (const Case& c : cases) {
    m_fleet.Clear();
    Announce(Named("a", 1));
    Announce(Named("b", 2));
    StatusFields status;
    status.syncSource = 2;
    const UnitChoice choice =
        m_fleet.TakeStatus(ToBlock(StatusBytes(status)), kAddressAny, c.count, c.row);
    const std::string what = std::to_string(c.count) + "/" + std::to_string(c.row);
    EXPECT_EQ(choice.refusal ? std::string(choice.refusal) : "", c.refusal) << what;
    EXPECT_EQ(choice.unit, c.keptBy < 0 ? nullptr : m_fleet.UnitAtRow(c.keptBy)) << what;
    for (long row = 0; row < 2; ++row) {
      EXPECT_EQ(static_cast<bool>(m_fleet.UnitAtRow(row)->StatusBlock()), row == c.keptBy) << what;
    }
  }
  // A block of the wrong size is dropped before the rule, without a box.
  Bytes shortReply = StatusBytes(StatusFields{});
  shortReply.resize(kStatusSize - 1);
  Block block = Block::Zeroed(shortReply.size());
  const UnitChoice dropped = m_fleet.TakeStatus(std::move(block), 0, 0, -1);
  EXPECT_EQ(dropped.unit, nullptr);
  EXPECT_EQ(dropped.refusal, nullptr);
}

TEST_F(FleetTest, AZoneTableIsTakenOnlyInTheFormTheSelectedUnitsSoftwareSpeaks) {
  struct Case {
    std::uint16_t software;
    bool longTable;
    bool taken;
  };
  const Case cases[] = {
      {0x0254, true, true},
      {0x0254, false, false},
      {0x0253, false, true},
      {0x0253, true, false},
  };
  for (const Case& c : cases) {
    m_fleet.Clear();
    AnnounceFields f = Named("display", 1);
    f.deviceType = 0x00010003;
    f.softwareVersion = c.software;
    Announce(f);
    ZoneTableFields table;
    table.longForm = c.longTable;
    table.pageCountByte = 2;
    const UnitChoice choice = m_fleet.TakeZoneTable(ToBlock(ZoneTableBytes(table)), 0, 1, 0);
    const std::string what = std::to_string(c.software) + (c.longTable ? " long" : " short");
    EXPECT_EQ(choice.unit != nullptr, c.taken) << what;
    if (c.taken) {
      EXPECT_EQ(choice.refusal, nullptr) << what;
    } else {
      ASSERT_NE(choice.refusal, nullptr) << what;
      EXPECT_EQ(std::string(choice.refusal),
                "Error: The zone table received does not match the unit's software version."
                "\n\nThe table was discarded.");
    }
  }
  // With nothing selected, the rule's box.
  const UnitChoice none = m_fleet.TakeZoneTable(ToBlock(ZoneTableBytes({})), 0, 0, -1);
  EXPECT_EQ(none.unit, nullptr);
  EXPECT_EQ(std::string(none.refusal), "Error: Data received with no unit selected");
}

// The reply names no unit; its sender tells a late answer of another unit
// from the selected one's.
TEST_F(FleetTest, AReplyFromAnotherUnitsAddressIsDroppedUnlessTheUnitAnnouncedNone) {
  struct Case {
    const char* name;
    std::uint32_t announced;
    std::uint32_t source;
    bool taken;
  };
  const Case cases[] = {
      {"from the unit's own address", Ip(10, 0, 0, 1), Ip(10, 0, 0, 1), true},
      {"from the unit beside it", Ip(10, 0, 0, 1), Ip(10, 0, 0, 2), false},
      {"from another network", Ip(10, 0, 0, 1), Ip(192, 168, 1, 1), false},
      {"from an address one off in the first byte", Ip(10, 0, 0, 1), Ip(11, 0, 0, 1), false},
      {"sender unknown", Ip(10, 0, 0, 1), kAddressAny, true},
      {"unit announced 0.0.0.0", kAddressAny, Ip(10, 0, 0, 2), true},
      {"unit announced 255.255.255.255", kAddressBroadcast, Ip(10, 0, 0, 2), true},
  };
  for (const Case& c : cases) {
    for (const bool zoneTable : {false, true}) {
      const std::string what = std::string(c.name) + (zoneTable ? ", zone table" : ", status");
      m_fleet.Clear();
      AnnounceFields f = Named("display", 1);
      f.deviceType = 0x00010003;
      f.softwareVersion = 0x0254;
      f.address = c.announced;
      Announce(f);
      // A reply already kept from the unit's own address, which a dropped
      // one must leave as it is.
      StatusFields first;
      first.syncSource = 2;
      ASSERT_NE(m_fleet.TakeStatus(ToBlock(StatusBytes(first)), c.announced, 1, 0).unit, nullptr);
      const CClockNode* unit = m_fleet.UnitAtRow(0);

      UnitChoice choice;
      if (zoneTable) {
        ZoneTableFields table;
        table.pageCountByte = 3;
        choice = m_fleet.TakeZoneTable(ToBlock(ZoneTableBytes(table)), c.source, 1, 0);
        EXPECT_EQ(static_cast<bool>(unit->LongZoneBlock()), c.taken) << what;
      } else {
        StatusFields later;
        later.syncSource = 3;
        choice = m_fleet.TakeStatus(ToBlock(StatusBytes(later)), c.source, 1, 0);
        ASSERT_TRUE(unit->LastStatus().has_value()) << what;
        EXPECT_EQ(unit->LastStatus()->syncSource, c.taken ? 3 : 2) << what;
      }
      EXPECT_EQ(choice.unit, c.taken ? unit : nullptr) << what;
      EXPECT_EQ(choice.refusal, nullptr) << what;  // dropped without a word
    }
  }
}

TEST_F(FleetTest, AnotherUnitsReplyIsDroppedBeforeItsFormIsJudgedButNotBeforeTheSelection) {
  AnnounceFields f = Named("display", 1);
  f.deviceType = 0x00010003;
  f.softwareVersion = 0x0254;  // speaks the long form
  Announce(f);
  ZoneTableFields shortTable;
  shortTable.longForm = false;
  // Of the wrong form from the unit itself: its box.
  UnitChoice own = m_fleet.TakeZoneTable(ToBlock(ZoneTableBytes(shortTable)), f.address, 1, 0);
  EXPECT_EQ(own.unit, nullptr);
  EXPECT_NE(own.refusal, nullptr);
  // The same from another unit: not this unit's to judge.
  UnitChoice other =
      m_fleet.TakeZoneTable(ToBlock(ZoneTableBytes(shortTable)), Ip(10, 0, 0, 2), 1, 0);
  EXPECT_EQ(other.unit, nullptr);
  EXPECT_EQ(other.refusal, nullptr);
  // With nothing or more than one selected there is no unit to compare the
  // sender with: the rule's boxes, whoever sent it.
  for (const auto& [count, text] : std::vector<std::pair<int, std::string>>{
           {0, "Error: Data received with no unit selected"},
           {2, "Error: Multiple units selected\n\nYou must only select one unit."}}) {
    const UnitChoice status =
        m_fleet.TakeStatus(ToBlock(StatusBytes(StatusFields{})), Ip(10, 0, 0, 2), count, -1);
    const UnitChoice table =
        m_fleet.TakeZoneTable(ToBlock(ZoneTableBytes({})), Ip(10, 0, 0, 2), count, -1);
    ASSERT_NE(status.refusal, nullptr) << count;
    ASSERT_NE(table.refusal, nullptr) << count;
    EXPECT_EQ(std::string(status.refusal), text);
    EXPECT_EQ(std::string(table.refusal), text);
  }
}

// --- Commands for one unit ---------------------------------------------------

TEST_F(FleetTest, EveryCommandHasItsTypeLengthHeaderAndTheUnitsOwnAddress) {
  AnnounceFields f = Named("display", 9);
  f.deviceType = 0x00010003;
  f.unitId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  f.address = Ip(192, 168, 7, 9);
  for (std::uint16_t software : {std::uint16_t{0x0253}, std::uint16_t{0x0254}}) {
    m_fleet.Clear();
    f.softwareVersion = software;
    Announce(f);
    const CClockNode& unit = *m_fleet.UnitAtRow(0);
    const bool longForm = software >= 0x0254;
    NtpServerSettings servers{};
    servers[0] = {1, Ip(10, 1, 1, 1)};
    NetworkSettings network;
    network.hostName = "renamed";
    struct Case {
      const char* name;
      UnitCommand command;
      std::uint16_t type;
      std::size_t length;
    };
    const Case cases[] = {
        {"status", StatusRequestFor(unit.Announce()), MSG_GET_STATUS, 16},
        {"zone request", ZoneRequestFor(unit.Announce()),
         static_cast<std::uint16_t>(longForm ? MSG_GET_ZONES_LONG : MSG_GET_ZONES), 16},
        {"zone set", SetZonesFor(unit.Announce(), unit.Zones()),
         static_cast<std::uint16_t>(longForm ? MSG_SET_ZONES_LONG : MSG_SET_ZONES),
         longForm ? std::size_t{1052} : std::size_t{604}},
        {"network", SetNetworkFor(unit.Announce(), network), MSG_SET_NETWORK, 266},
        {"ntp", SetNtpFor(unit.Announce(), servers), MSG_SET_NTP, 320},
        {"reboot", RebootFor(unit.Announce()), MSG_REBOOT, 16},
        {"firmware", FirmwareModeFor(unit.Announce()), MSG_FIRMWARE_MODE, 16},
    };
    for (const Case& c : cases) {
      const std::string what = std::string(c.name) + " at " + std::to_string(software);
      EXPECT_EQ(c.command.type, c.type) << what;
      ASSERT_EQ(c.command.bytes.size(), c.length) << what;
      EXPECT_EQ(c.command.address, Ip(192, 168, 7, 9)) << what;
      Bytes header(c.command.bytes.begin(), c.command.bytes.begin() + 16);
      Bytes expected = {static_cast<std::uint8_t>(c.type),
                        static_cast<std::uint8_t>(c.type >> 8),
                        0,
                        0,
                        1,
                        2,
                        3,
                        4,
                        5,
                        6,
                        7,
                        8,
                        9,
                        10,
                        11,
                        12};
      EXPECT_EQ(header, expected) << what;
      if (c.type != MSG_SET_NETWORK && c.type != MSG_SET_NTP) continue;
      // The settings given go into the body (their layout is the builders'
      // own test's); a body left zero would send the unit nothing.
      EXPECT_TRUE(std::any_of(c.command.bytes.begin() + 16, c.command.bytes.end(),
                              [](std::uint8_t b) { return b != 0; }))
          << what;
    }
  }
}

TEST_F(FleetTest, TheDialogsStartFromTheAnnounceAndTheLatestReply) {
  AnnounceFields f = Named("clock", 4);
  f.ipMode = 0;
  f.subnet = Ip(255, 255, 0, 0);
  Announce(f);
  CClockNode& unit = *m_fleet.UnitAtRow(0);
  const NetworkSettings network = CurrentNetwork(unit.Announce());
  EXPECT_EQ(network.hostName, "clock");
  EXPECT_EQ(network.ipMode, 0);
  EXPECT_EQ(network.address, Ip(10, 0, 0, 4));
  EXPECT_EQ(network.subnet, Ip(255, 255, 0, 0));
  // No reply yet: nothing to start from, and nothing read.
  for (const NtpServerSetting& s : CurrentNtpServers(unit.LastStatus())) {
    EXPECT_EQ(s.enabled, 0);
    EXPECT_EQ(s.address, 0u);
  }
  StatusFields status;
  status.servers[2] = NtpServerFields{0, 7, 0, 0, Ip(10, 9, 9, 9)};
  m_fleet.TakeStatus(ToBlock(StatusBytes(status)), 0, 1, 0);
  const NtpServerSettings servers = CurrentNtpServers(unit.LastStatus());
  EXPECT_EQ(servers[2].enabled, 7);
  EXPECT_EQ(servers[2].address, Ip(10, 9, 9, 9));
}

}  // namespace
}  // namespace tesk::test
