// SPDX-License-Identifier: MIT

#include "units/clock_node.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "protocol/messages.h"
#include "tests/core/wx_text.h"
#include "tests/support/screened_block.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk {
namespace {

using test::Utf8;
using unitwire::AnnounceFields;
using unitwire::Bytes;
using unitwire::Ip;
using unitwire::StatusFields;

// Builds a record by the path a unit's announce takes: the fields become wire bytes, the bytes a
// block, and the constructor parses the block. Fields a test leaves alone keep the builder's
// defaults, among them host name clock-1 and MAC 00:1A:2B:3C:4D:5E, which the short announce test
// expects.
CClockNode Record(const AnnounceFields& fields) {
  return CClockNode(test::ToBlock(unitwire::AnnounceBytes(fields)));
}

// Encodes a new block on each call, because UpdateStatus takes its block over and every further
// update needs one of its own.
Block StatusBlock(const StatusFields& fields) {
  return test::ToBlock(unitwire::StatusBytes(fields));
}

// ---------------------------------------------------------------------------
// Announce values.

TEST(ClockNode, LongAnnounceFillsEveryValue) {
  // The values differ from one another so that a field read at a neighbour's offset shows up. The
  // MAC mixes small bytes with 0xFF, so its text has to pad each byte to two digits and use
  // capitals.
  AnnounceFields f;
  f.mac = {0x00, 0x0A, 0xFF, 0x10, 0x20, 0x3B};
  f.hostName = "clock-1";
  f.address = Ip(192, 168, 1, 20);
  f.subnet = Ip(255, 255, 255, 0);
  f.gateway = Ip(192, 168, 1, 1);
  f.unitId = {0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24, 0x31, 0x32, 0x33, 0x34};
  f.deviceType = 0xFF020200;
  // A version's text is its high byte, a dot and its low byte, both in hex without padding: 0x0103
  // gives 1.3, 0x0254 gives 2.54 and 0x0A05 gives A.5. In decimal, 0x54 would come out as 84.
  f.bootloaderVersion = 0x0103;
  f.softwareVersion = 0x0254;
  f.timeZoneVersion = 0x0A05;
  f.ipMode = 2;
  const CClockNode node = Record(f);

  EXPECT_EQ(Utf8(node.HostName()), "clock-1");
  EXPECT_EQ(Utf8(node.MacText()), "00:0A:FF:10:20:3B");
  EXPECT_EQ(Utf8(node.AddressText()), "192.168.1.20");
  EXPECT_EQ(Utf8(node.SubnetText()), "255.255.255.0");
  EXPECT_EQ(Utf8(node.GatewayText()), "192.168.1.1");
  EXPECT_EQ(node.Address(), Ip(192, 168, 1, 20));
  EXPECT_EQ(node.UnitId(), f.unitId);
  EXPECT_EQ(node.DeviceType(), 0xFF020200u);
  EXPECT_EQ(node.BootloaderVersion(), 0x0103);
  EXPECT_EQ(node.SoftwareVersion(), 0x0254);
  EXPECT_EQ(node.TimeZoneVersion(), 0x0A05);
  EXPECT_EQ(Utf8(node.BootloaderVersionText()), "1.3");
  EXPECT_EQ(Utf8(node.SoftwareVersionText()), "2.54");
  EXPECT_EQ(Utf8(node.TimeZoneVersionText()), "A.5");
  EXPECT_EQ(node.IpMode(), 2);
  EXPECT_EQ(Utf8(node.IpModeText()), "Full DHCP");

  // The raw announce stays available to the commands.
  ASSERT_NE(node.AnnounceBlock().data(), nullptr);
  // Decoding the address again from the raw block must agree with Address(), which holds the
  // parsed value and the block to the same offset and byte order.
  EXPECT_EQ(ReadAddress(node.AnnounceBlock().data() + announce::kAddress), Ip(192, 168, 1, 20));
}

TEST(ClockNode, ShortAnnounceReadsAsVersionsZero) {
  AnnounceFields f;
  f.shortForm = true;          // 76 bytes: no versions, no IP mode
  f.softwareVersion = 0x0254;  // not sent in the short form
  f.ipMode = 1;
  const Bytes wire = unitwire::AnnounceBytes(f);
  // Makes sure the builder really left the tail out; with a long announce the test would not
  // exercise the short form at all.
  ASSERT_EQ(wire.size(), 76u);
  // This record keeps its MAC and host name, while the bare 76-byte block in the next test gives
  // an empty one. The widening to 84 bytes therefore belongs to the step before the constructor,
  // here ToBlock.
  const CClockNode node(test::ToBlock(wire));

  EXPECT_EQ(node.BootloaderVersion(), 0);
  EXPECT_EQ(node.SoftwareVersion(), 0);
  EXPECT_EQ(node.TimeZoneVersion(), 0);
  EXPECT_EQ(Utf8(node.BootloaderVersionText()), "0.0");
  EXPECT_EQ(Utf8(node.SoftwareVersionText()), "0.0");
  EXPECT_EQ(Utf8(node.TimeZoneVersionText()), "0.0");
  EXPECT_EQ(node.IpMode(), 0);
  // Software version 0 lies below 0x01B6, so the zero mode byte is not taken for Static.
  EXPECT_EQ(Utf8(node.IpModeText()), "Not reported");
  EXPECT_EQ(Utf8(node.MacText()), "00:1A:2B:3C:4D:5E");
  EXPECT_EQ(Utf8(node.HostName()), "clock-1");
  // The eight bytes the unit did not send must be zero, since code that reads the raw block at
  // long-form offsets meets them too.
  for (std::size_t i = 76; i < 84; ++i)
    EXPECT_EQ(node.AnnounceBlock().data()[i], 0) << "byte " << i;
}

TEST(ClockNode, ABlockOfAnyOtherSizeIsKeptAsAnEmptyLongForm) {
  // The listener widens every short announce; whatever else reaches the
  // record is never read past its end (the sanitizer build sees that) and
  // leaves a record with no values rather than half of a unit's.
  for (const std::size_t size : {0u, 16u, 76u, 83u, 85u}) {
    SCOPED_TRACE("size " + std::to_string(size));
    // Size 0 uses a default Block, the case of a block with no bytes at all, and is kept away from
    // memset.
    Block block = size ? Block::Zeroed(size) : Block();
    // With 0xAB everywhere, one copied byte would show, for instance as AB in the MAC text. Zeros
    // below therefore prove that nothing was taken over, not even from the 76 or 83 bytes that
    // were present.
    if (size > 0) std::memset(block.data(), 0xAB, size);
    const CClockNode node(std::move(block));
    // The record holds a full-size block whatever came in, so reads at the long form's fixed
    // offsets stay inside it.
    EXPECT_EQ(node.AnnounceBlock().size(), kAnnounceSize);
    EXPECT_EQ(Utf8(node.MacText()), "00:00:00:00:00:00");
    EXPECT_EQ(node.Address(), 0u);
    EXPECT_EQ(node.UnitId(), UnitId{});
    EXPECT_EQ(Utf8(node.HostName()), "");
  }
}

TEST(ClockNode, IpModeIsNamedOnlyFromVersionFourThirtyEight) {
  struct Case {
    const char* name;
    std::uint16_t version;
    std::uint8_t ipMode;
    std::string expectedText;
  };
  // The limit is 0x01B6, which is 438 in decimal, and 0x01B5 is the last version below it. Below
  // the limit the byte is ignored, even a valid one. From it on, 0 is Static, 1 is DHCP, 2 and 3
  // are both Full DHCP, and a value such as 9 is Unknown.
  const Case cases[] = {
      {"0x01B5, DHCP byte", 0x01B5, 1, "Not reported"},
      {"0x01B5, static byte", 0x01B5, 0, "Not reported"},
      {"0x01B5, unknown byte", 0x01B5, 9, "Not reported"},
      {"0x01B6, DHCP byte", 0x01B6, 1, "DHCP"},
      {"0x01B6, static byte", 0x01B6, 0, "Static"},
      {"0x01B6, unknown byte", 0x01B6, 9, "Unknown"},
      {"0x0254, full DHCP byte 3", 0x0254, 3, "Full DHCP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnnounceFields f;
    f.softwareVersion = c.version;
    f.ipMode = c.ipMode;
    const CClockNode node = Record(f);
    EXPECT_EQ(Utf8(node.IpModeText()), c.expectedText);
    EXPECT_EQ(node.IpMode(), c.ipMode);  // kept whatever the version
  }
}

TEST(ClockNode, HostNameFillingTheFieldIsTakenWhole) {
  // Fixes the locale the host name is converted under, so the result does not depend on the
  // environment or on an earlier test.
  std::setlocale(LC_ALL, "C");
  AnnounceFields f;
  // Twenty-six letters and six digits fill the field exactly, so only the field's width can end
  // the name. A read that went on to the next NUL would run into the address and add its letters.
  f.hostName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";  // 32 bytes, no NUL
  f.address = Ip(0x41, 0x42, 0x43, 0x44);           // "ABCD" right behind it
  const CClockNode node = Record(f);
  EXPECT_EQ(Utf8(node.HostName()), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
}

TEST(ClockNode, EightBitHostNameIsNotEmptyUnderTheCLocale) {
  std::setlocale(LC_ALL, "C");
  AnnounceFields f;
  // The hex escape ends at the r, which is no hex digit, so this is ten bytes with 0xFC as the
  // sixth. The C locale cannot convert that byte, and a conversion that gave up on it would lose
  // the whole name.
  f.hostName = "Uhr-Z\xFCrich";
  const CClockNode node = Record(f);
  EXPECT_EQ(node.HostName().length(), 10u);
  // Only the part before the 0xFC byte is compared; which character stands for that byte is left
  // open, as long as it is exactly one.
  EXPECT_EQ(Utf8(node.HostName().Left(5)), "Uhr-Z");
}

TEST(ClockNode, StartsWithoutStatusAndWithDefaultZoneValues) {
  const CClockNode node = Record(AnnounceFields{});
  EXPECT_EQ(node.StatusBlock().data(), nullptr);
  EXPECT_EQ(node.ShortZoneBlock().data(), nullptr);
  EXPECT_EQ(node.LongZoneBlock().data(), nullptr);
  // Before the first reply the texts are empty, which keeps an unknown state apart from a reported
  // one: a reply with locked at 0 gives No.
  EXPECT_EQ(Utf8(node.SyncSourceText()), "");
  EXPECT_EQ(Utf8(node.LockedText()), "");
  for (const NtpServerTexts& s : node.NtpServers()) {
    EXPECT_EQ(s.enabled, 0);
    EXPECT_EQ(Utf8(s.addressText), "");
  }
  // A unit that has not sent its zones still has a usable table: one page and a hold time of 10,
  // with all zones at location 0 and no legend.
  const ZoneTable& z = node.Zones();
  EXPECT_EQ(z.pageCount, 1);
  EXPECT_EQ(z.holdTime, 10);
  EXPECT_EQ(z.zonesPerPageCode, 0);
  for (std::size_t j = 0; j < ZoneTable::kZones; ++j) {
    SCOPED_TRACE("zone " + std::to_string(j));
    EXPECT_EQ(z.location[j], 0);
    EXPECT_EQ(z.flags[j], 0);
    EXPECT_EQ(z.legendLength[j], 0);
    for (const std::uint8_t b : z.legend[j]) EXPECT_EQ(b, 0);
  }
}

// ---------------------------------------------------------------------------
// Status values.

StatusFields NtpStatus() {
  StatusFields s;
  s.syncSource = 1;
  s.locked = 1;
  s.servers[0] = {0, 1, 0x0C, 4, Ip(192, 168, 1, 5)};
  s.servers[1] = {1, 0x80, 0xA7, 6, Ip(10, 0, 0, 1)};
  s.servers[2] = {2, 0, 0x00, 5, Ip(224, 0, 1, 1)};
  // Values outside the known ranges: mode 9 and lock state 200 must fall back to UNDEF and undef,
  // and enabled 0xFF must still count as On.
  s.servers[3] = {9, 0xFF, 0xFF, 200, Ip(0, 0, 0, 0)};
  return s;
}

struct EntryTexts {
  // The byte as the unit sent it, not reduced to 0 or 1: 0x80 stays 0x80 while its text is On.
  std::uint8_t enabled;
  std::string enabledText, addressModeText, addressText, statusText, lockStateText;
};

// Enabled texts are padded to three characters and mode texts to six, so trailing spaces are part
// of what is compared. Status codes are hex without a leading zero: 0x0C gives C and 0x00 gives 0.
const EntryTexts kNtpStatusTexts[] = {
    {0x01, "On ", "STATIC", "192.168.1.5", "C", "locked"},
    {0x80, "On ", "DHCP  ", "10.0.0.1", "A7", "error"},
    {0x00, "Off", "MCAST ", "224.0.1.1", "0", "undef"},
    {0xFF, "On ", "UNDEF ", "0.0.0.0", "FF", "undef"},
};

// Taking the table as a reference to an array of four makes a table of another length fail to
// compile, so the loop cannot run past its end.
void ExpectEntries(const CClockNode& node, const EntryTexts (&expected)[4]) {
  const auto servers = node.NtpServers();
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE("NTP entry " + std::to_string(k + 1));
    const NtpServerTexts& s = servers[k];
    EXPECT_EQ(s.enabled, expected[k].enabled);
    EXPECT_EQ(Utf8(s.enabledText), expected[k].enabledText);
    EXPECT_EQ(Utf8(s.addressModeText), expected[k].addressModeText);
    EXPECT_EQ(Utf8(s.addressText), expected[k].addressText);
    EXPECT_EQ(Utf8(s.statusText), expected[k].statusText);
    EXPECT_EQ(Utf8(s.lockStateText), expected[k].lockStateText);
  }
}

TEST(ClockNode, NtpStatusFillsTheEntryTexts) {
  CClockNode node = Record(AnnounceFields{});
  node.UpdateStatus(StatusBlock(NtpStatus()));
  EXPECT_EQ(node.SyncSource(), 1);
  EXPECT_EQ(Utf8(node.SyncSourceText()), "NTP");
  EXPECT_EQ(Utf8(node.LockedText()), "Locked");
  ExpectEntries(node, kNtpStatusTexts);
  ASSERT_NE(node.StatusBlock().data(), nullptr);
  // The texts are derived once, but the block itself is kept as well for code that reads it
  // directly.
  EXPECT_EQ(node.StatusBlock().data()[status::kSyncSource], 1);
}

TEST(ClockNode, ReplyFromAnotherSourceKeepsTheNtpTexts) {
  struct Case {
    const char* name;
    std::uint8_t source;
    std::uint8_t locked;
    std::string sourceText;
    std::string lockedText;
  };
  // Locked follows any non-zero byte, as 0x40 shows. The rows also show that it is independent of
  // the source: no external sync can still be Locked.
  const Case cases[] = {
      {"GPS", 2, 0, "GPS", "No"},
      {"none", 0, 1, "No External Sync", "Locked"},
      {"source 4", 4, 0, "Other", "No"},
      {"source 6", 6, 0x40, "DCF", "Locked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CClockNode node = Record(AnnounceFields{});
    node.UpdateStatus(StatusBlock(NtpStatus()));

    StatusFields second;
    second.syncSource = c.source;
    second.locked = c.locked;
    for (auto& s : second.servers) s = {2, 1, 0x33, 2, Ip(1, 2, 3, 4)};
    node.UpdateStatus(StatusBlock(second));

    EXPECT_EQ(node.SyncSource(), c.source);
    EXPECT_EQ(Utf8(node.SyncSourceText()), c.sourceText);
    EXPECT_EQ(Utf8(node.LockedText()), c.lockedText);
    // Only a reply whose source is NTP rewrites the entry texts. After this second reply the texts
    // describe the first one's servers while the kept block holds the second one's, so the two
    // must not be assumed to match.
    ExpectEntries(node, kNtpStatusTexts);
    ASSERT_NE(node.StatusBlock().data(), nullptr);
    EXPECT_EQ(node.StatusBlock().data()[status::kSyncSource],
              c.source);  // the latest block is kept
  }
}

TEST(ClockNode, ReplyFromAnotherSourceFirstLeavesTheEntriesEmpty) {
  CClockNode node = Record(AnnounceFields{});
  StatusFields gps = NtpStatus();
  // The reply still carries four filled server entries; the source alone decides that they are
  // left out, and with no earlier NTP reply there is nothing to keep.
  gps.syncSource = 2;
  node.UpdateStatus(StatusBlock(gps));
  EXPECT_EQ(Utf8(node.SyncSourceText()), "GPS");
  for (const NtpServerTexts& s : node.NtpServers()) {
    EXPECT_EQ(s.enabled, 0);
    EXPECT_EQ(Utf8(s.enabledText), "");
    EXPECT_EQ(Utf8(s.addressText), "");
  }
}

TEST(ClockNode, LaterNtpReplyRefreshesTheEntries) {
  CClockNode node = Record(AnnounceFields{});
  node.UpdateStatus(StatusBlock(NtpStatus()));
  StatusFields later;
  later.syncSource = 1;
  later.locked = 0;
  // Lock state 0 reads as init, a named state of its own, unlike 5 or 200, which read as undef.
  for (auto& s : later.servers) s = {0, 0, 0x01, 0, Ip(172, 16, 0, 9)};
  node.UpdateStatus(StatusBlock(later));
  EXPECT_EQ(Utf8(node.LockedText()), "No");
  const EntryTexts refreshed[4] = {
      {0, "Off", "STATIC", "172.16.0.9", "1", "init"},
      {0, "Off", "STATIC", "172.16.0.9", "1", "init"},
      {0, "Off", "STATIC", "172.16.0.9", "1", "init"},
      {0, "Off", "STATIC", "172.16.0.9", "1", "init"},
  };
  // All four entries are replaced, so keeping the texts across other sources does not freeze them
  // once NTP answers again.
  ExpectEntries(node, refreshed);
}

TEST(ClockNode, StatusBlockOfAnotherSizeIsReleasedUnread) {
  CClockNode node = Record(AnnounceFields{});
  node.UpdateStatus(StatusBlock(NtpStatus()));
  // 391 and 393 lie one byte either side of the full reply's 392, and 84 is the size of an
  // announce. One record goes through all the sizes, so each refusal must leave it fit for the
  // next.
  for (const std::size_t size : {0u, 84u, 391u, 393u}) {
    SCOPED_TRACE("size " + std::to_string(size));
    Block wrong = size ? Block::Zeroed(size) : Block();
    // Where the offset exists, the block is made to look like a real GPS reply, so its size is the
    // only reason left to refuse it. The condition keeps the writes inside the smaller blocks.
    if (size > status::kSyncSource) {
      WriteU16(wrong.data(), MSG_STATUS);
      wrong.data()[status::kSyncSource] = 2;
    }
    node.UpdateStatus(std::move(wrong));
    EXPECT_EQ(node.SyncSource(), 1);
    EXPECT_EQ(Utf8(node.SyncSourceText()), "NTP");
    EXPECT_EQ(Utf8(node.LockedText()), "Locked");
    ExpectEntries(node, kNtpStatusTexts);
    // The kept block is still the last good reply, which the commands read
    // at the full reply's offsets.
    ASSERT_NE(node.StatusBlock().data(), nullptr);
    EXPECT_EQ(node.StatusBlock().data()[status::kSyncSource], 1);
  }
}

// ---------------------------------------------------------------------------
// The registry.

int g_destroyed = 0;

// A record that reports its own destruction, so that clearing can be seen
// to destroy each record rather than only to forget it.
class CountedNode : public CClockNode {
 public:
  using CClockNode::CClockNode;
  // Records are held and destroyed as CClockNode, so this runs only because the base destructor is
  // virtual; the count depends on that.
  ~CountedNode() override { ++g_destroyed; }
};

std::unique_ptr<CClockNode> NewRecord(const std::string& host, std::array<std::uint8_t, 6> mac) {
  AnnounceFields f;
  f.hostName = host;
  f.mac = mac;
  return std::make_unique<CountedNode>(test::ToBlock(unitwire::AnnounceBytes(f)));
}

const std::array<std::uint8_t, 6> kMacA{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
// Differs from kMacA in the last digit alone, so a lookup that compared less than the whole key
// would confuse the two.
const std::array<std::uint8_t, 6> kMacB{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5F};

class Registry : public ::testing::Test {
 protected:
  // The list must be created for string keys because units are looked up by their MAC text. The
  // counter is global and the fixture is built anew for each test, so it is reset here.
  Registry() : m_units(wxKEY_STRING) { g_destroyed = 0; }
  // Runs even when an ASSERT ends a test early, so the records are still destroyed. A test that
  // has already cleared the list only has an empty one cleared again.
  ~Registry() override { ClearUnits(m_units); }

  CClockNodeList m_units;
};

TEST_F(Registry, FindReturnsTheFirstRecordWithTheKey) {
  AppendUnit(m_units, NewRecord("first", kMacA));
  AppendUnit(m_units, NewRecord("other", kMacB));
  // The same MAC may be appended twice: both records stay in the list, and the one appended first
  // answers the lookup.
  AppendUnit(m_units, NewRecord("second", kMacA));
  EXPECT_EQ(m_units.GetCount(), 3u);

  const CClockNode* a = FindUnit(m_units, "00:1A:2B:3C:4D:5E");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Utf8(a->HostName()), "first");
  const CClockNode* b = FindUnit(m_units, "00:1A:2B:3C:4D:5F");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Utf8(b->HostName()), "other");
}

TEST_F(Registry, FindMatchesTheWholeKeyExactly) {
  AppendUnit(m_units, NewRecord("unit", {0x00, 0x0A, 0xFF, 0x10, 0x20, 0x3B}));
  struct Case {
    const char* name;
    const char* key;
    bool found;
  };
  // The key is the MAC text in capitals, compared as it stands: no change of case, no trimming, no
  // partial match. Callers must pass it in the form MacText() gives.
  const Case cases[] = {
      {"exact", "00:0A:FF:10:20:3B", true},
      {"lowercase", "00:0a:ff:10:20:3b", false},
      {"prefix", "00:0A:FF:10:20:3", false},
      {"trailing space", "00:0A:FF:10:20:3B ", false},
      {"empty", "", false},
      {"host name", "unit", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindUnit(m_units, c.key) != nullptr, c.found);
  }
}

TEST_F(Registry, FindInAnEmptyRegistryIsNull) {
  EXPECT_EQ(FindUnit(m_units, "00:1A:2B:3C:4D:5E"), nullptr);
  EXPECT_EQ(m_units.GetCount(), 0u);
}

// Under the sanitizer build, a record or block left behind is also reported
// as a leak when the test ends: nothing here keeps a pointer to one.
TEST_F(Registry, ClearDestroysEveryRecordAndItsBlocks) {
  for (int i = 0; i < 3; ++i) {
    // The list owns the record from here on. The returned pointer is only borrowed and ends with
    // ClearUnits. All three share one MAC, so clearing cannot work by looking up keys that are
    // assumed unique.
    CClockNode* node = AppendUnit(m_units, NewRecord("unit-" + std::to_string(i), kMacA));
    node->UpdateStatus(StatusBlock(NtpStatus()));
    node->UpdateStatus(StatusBlock(NtpStatus()));  // replaces the first reply
    unitwire::ZoneTableFields shortTable;
    shortTable.longForm = false;
    EXPECT_TRUE(node->SetShortZoneBlock(test::ToBlock(unitwire::ZoneTableBytes(shortTable))));
    // Default zone fields build the long form, so the record ends up holding an announce, a status
    // and both zone blocks, each of which has to go with it.
    EXPECT_TRUE(node->SetLongZoneBlock(test::ToBlock(unitwire::ZoneTableBytes({}))));
  }
  ASSERT_EQ(m_units.GetCount(), 3u);

  ClearUnits(m_units);
  EXPECT_EQ(g_destroyed, 3);
  EXPECT_EQ(m_units.GetCount(), 0u);
  EXPECT_EQ(FindUnit(m_units, "00:1A:2B:3C:4D:5E"), nullptr);

  // The registry is used again after every scan.
  AppendUnit(m_units, NewRecord("after", kMacB));
  const CClockNode* found = FindUnit(m_units, "00:1A:2B:3C:4D:5F");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(Utf8(found->HostName()), "after");
  ClearUnits(m_units);
  // The counter runs on through the test: three records from the first clearing and one from the
  // second. Destroying a record twice would show here as well.
  EXPECT_EQ(g_destroyed, 4);
}

TEST_F(Registry, ClearOfAnEmptyRegistryDoesNothing) {
  ClearUnits(m_units);
  EXPECT_EQ(m_units.GetCount(), 0u);
  EXPECT_EQ(g_destroyed, 0);
}

}  // namespace
}  // namespace tesk
