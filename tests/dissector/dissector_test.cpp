// SPDX-License-Identifier: MIT

// The dissector run by tshark over crafted captures: every message type in
// every form, with values spread over each field's codes, and datagrams whose
// length does not fit their type or whose type is unknown.
#include <gtest/gtest.h>

#include <filesystem>

#include "protocol/catalogue.h"
#include "protocol/messages.h"
#include "protocol/set_network.h"
#include "protocol/set_ntp.h"
#include "protocol/set_zones.h"
#include "protocol/zone_table.h"
#include "tests/dissector/capture.h"
#include "tests/dissector/expected_fields.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk::test {
namespace {

using unitwire::AnnounceFields;
using unitwire::Ip;
using unitwire::Legend;
using unitwire::NtpServerFields;
using unitwire::StatusFields;
using unitwire::ZoneFields;
using unitwire::ZoneTableFields;

// Each builder below returns a list of these cases, and Check turns the list into one capture,
// lets tshark decode it and compares frame i with case i. The name only labels failures, the
// payload is both what is sent and what the expected fields are worked out from, and fromUnit
// picks the addresses and the source port of the datagram.
struct Case {
  std::string name;
  Bytes payload;
  bool fromUnit;
};

const std::uint32_t kTool = Ip(10, 77, 0, 1);
const std::uint32_t kUnit = Ip(10, 77, 1, 20);
constexpr std::uint16_t kToolSendPort = 40000;  // what the system gives an unbound socket
// All twelve bytes differ, so a shifted offset or a swapped byte order changes the text of the
// unit id fields.
const UnitId kUnitId{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0};

// Some builders return arrays whose size depends on the message, while a Case holds Bytes; this
// copies any such array.
template <std::size_t N>
Bytes ToBytes(const std::array<std::uint8_t, N>& a) {
  return Bytes(a.begin(), a.end());
}

// Each loop starts from a copy of the default fields and changes one group of them, so a failing
// case points at that group.
std::vector<Case> AnnounceCases() {
  std::vector<Case> cases;
  AnnounceFields f;
  cases.push_back({"announce, long form", unitwire::AnnounceBytes(f), true});
  AnnounceFields s = f;
  s.shortForm = true;
  cases.push_back({"announce, short form", unitwire::AnnounceBytes(s), true});

  // The expected class is bits 16 to 23 and the variant the low 16 bits: 0x00020408 is class 2,
  // variant 0x0408. In 0x01010000 the top byte is set as well, yet the class is still 1.
  for (std::uint32_t word :
       {0x00010000u, 0x0001FFFFu, 0x00020000u, 0x00020200u, 0x00020400u, 0x00020408u, 0x00020999u,
        0x00030001u, 0x00040000u, 0x01010000u, 0x00000408u, 0xFFFFFFFFu}) {
    AnnounceFields d = f;
    d.deviceType = word;
    cases.push_back(
        {"announce, device type " + std::to_string(word), unitwire::AnnounceBytes(d), true});
  }
  // The text for an IP mode depends on the software version too, so the two vary together.
  struct Mode {
    std::uint16_t software;
    std::uint8_t mode;
  };
  std::vector<Mode> modes{{0x01B5, 3}, {0x0000, 1}, {0x01B6, 255}};
  // Modes 0 to 6 all run under 0x01B6; mode 3 also appears under 0x01B5 and mode 1 under 0, so the
  // same mode is named for different versions.
  for (std::uint8_t m = 0; m <= 6; ++m) modes.push_back({0x01B6, m});
  for (const Mode& m : modes) {
    AnnounceFields d = f;
    d.softwareVersion = m.software;
    d.ipMode = m.mode;
    cases.push_back({"announce, IP mode " + std::to_string(m.mode) + " from software " +
                         std::to_string(m.software),
                     unitwire::AnnounceBytes(d), true});
  }
  // The three versions of a case always differ, so reading one at another's offset is noticed:
  // 0x0A05 gives software 0x0B04 and time zone 0x0502.
  for (std::uint16_t v : {0x0A05, 0x1234, 0xFFFF, 0x0253}) {
    AnnounceFields d = f;
    d.bootloaderVersion = v;
    d.softwareVersion = static_cast<std::uint16_t>(v ^ 0x0101);
    d.timeZoneVersion = static_cast<std::uint16_t>(v >> 1);
    cases.push_back({"announce, versions " + std::to_string(v), unitwire::AnnounceBytes(d), true});
  }
  // An empty name must span its whole field, and the byte 0xFC must come out as the UTF-8 pair C3
  // BC.
  for (const std::string& name :
       {std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"), std::string("Z\xFCrich"), std::string(),
        std::string("<a&b \"c\">'d'")}) {
    AnnounceFields d = f;
    d.hostName = name;
    cases.push_back({"announce, host name " + name, unitwire::AnnounceBytes(d), true});
    // The long payload is already built and stored, so changing the same fields again leaves the
    // earlier case as it was.
    d.shortForm = true;
    cases.push_back({"short announce, host name " + name, unitwire::AnnounceBytes(d), true});
  }
  return cases;
}

// Every code of each status field appears at least once across these.
std::vector<Case> StatusCases() {
  std::vector<Case> cases;
  for (int s : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255}) {
    StatusFields f;
    f.syncSource = static_cast<std::uint8_t>(s);
    // Locked values are zero or a multiple of 16, never 1: source 1 gives 16, source 8 gives 128,
    // and sources divisible by three, 255 among them, give 0.
    f.locked = static_cast<std::uint8_t>(s % 3 == 0 ? 0 : s * 16);
    for (int k = 0; k < 4; ++k) {
      NtpServerFields& n = f.servers[k];
      n.addressMode = static_cast<std::uint8_t>((s + k) % 5);
      // A server that is on holds 0x80, 0x40, 0x20 or 0x10 depending on its index, so the expected
      // text must cope with nonzero values other than 1.
      n.enabled = static_cast<std::uint8_t>((s + k) % 3 == 0 ? 0 : 0x80 >> k);
      // The cast keeps the low byte: source 255 gives 0xF0, 0xF5, 0xFA and 0xFF for the four
      // servers.
      n.status = static_cast<std::uint8_t>(s * 16 + k * 5);
      // Sources 0, 1 and 2 already run through lock states 0 to 8: 0-3, then 4-7, then 8 followed
      // by 0-2.
      n.lockState = static_cast<std::uint8_t>((s * 4 + k) % 9);
      n.address = Ip(10, s, k, 123);
    }
    cases.push_back({"status reply, source " + std::to_string(s), unitwire::StatusBytes(f), true});
  }
  return cases;
}

// Zones whose codes, flags and legend lengths run through their ranges and a
// little beyond, with 8-bit legend bytes among them.
std::vector<ZoneFields> SpreadZones(int seed) {
  std::vector<ZoneFields> zones;
  for (int j = 0; j < 30; ++j) {
    ZoneFields z;
    const int n = j + seed;
    // The catalogue's last code and the first two beyond it in every form.
    const int edges[] = {99, 100, 255};
    // Outside the three edge entries the codes step by 7 modulo 100, so n = 5 gives 35 and n = 15
    // gives 5.
    z.location = static_cast<std::uint8_t>(j >= 13 && j <= 15 ? edges[j - 13] : n * 7 % 100);
    z.flags = static_cast<std::uint8_t>(n % 4 == 3 ? 0xFF : n % 4);
    z.legendLength = static_cast<std::uint8_t>(n % 13);
    // The length byte is set apart from the text. For n = 10 it is 10 while the text has six
    // bytes; for n = 14 it is 1 and cuts the text short.
    z.legend = Legend(n % 5 == 0 ? "CAF\xC9-\xC1" : "LEGEND-" + std::to_string(n) + "XYZW");
    zones.push_back(z);
  }
  return zones;
}

std::vector<Case> ZoneCases() {
  std::vector<Case> cases;
  struct Head {
    std::uint8_t pages, hold, perPage;
  };
  // Page count and zones per page are read through masks and the hold time as a whole byte, so
  // bytes such as 0x13 and 0xF3 carry bits in both halves.
  const Head heads[] = {{1, 10, 9},   {0x13, 21, 0xF3}, {0x00, 0, 0x0F},
                        {0x04, 1, 0}, {0x0F, 20, 0x34}, {0x02, 8, 4}};
  int seed = 0;
  for (const Head& h : heads) {
    for (bool longForm : {false, true}) {
      ZoneTableFields f;
      f.longForm = longForm;
      f.pageCountByte = h.pages;
      f.holdTimeByte = h.hold;
      f.zonesPerPageByte = h.perPage;
      // The seed rises with every table, so the twelve replies start their zone patterns at n = 0
      // to 11 and no two carry the same zones.
      f.zones = SpreadZones(seed++);
      const Bytes reply = unitwire::ZoneTableBytes(f);
      const std::string form = longForm ? "long" : "short";
      cases.push_back(
          {"zone table, " + form + " form, pages " + std::to_string(h.pages), reply, true});

      // The set the tool sends back after loading that reply.
      ZoneTable table;
      const bool loaded = table.Load(reply.data(), reply.size(), longForm);
      // A fatal ASSERT returns without a value, which does not compile in a function that returns
      // a list, so the check here is an EXPECT.
      EXPECT_TRUE(loaded);
      const Bytes set = BuildSetZones(kUnitId, table, longForm);
      cases.push_back(
          {"set zones, " + form + " form, pages " + std::to_string(h.pages), set, false});
    }
  }
  return cases;
}

std::vector<Case> CommandCases() {
  std::vector<Case> cases;
  cases.push_back({"discovery request", ToBytes(BuildDiscoverRequest()), false});
  for (const MessageKind& kind : kCatalogue) {
    // Picking from the catalogue by direction and length covers a newly added short command
    // without a change here. Commands of other lengths need their own builders, below.
    if (kind.direction == Direction::kProgramToUnit && kind.length == kShortCommandSize)
      cases.push_back({kind.name, ToBytes(BuildShortCommand(kind.type, kUnitId)), false});
  }
  struct Network {
    std::int32_t mode;
    const char* host;
  };
  // The last two names have 32 and 40 characters. The expectation is read from the built datagram,
  // so it follows whatever host name bytes the builder wrote.
  for (const Network& n : {Network{kIpModeStatic, "CLOCK1"}, Network{kIpModeDhcp, "lobby"},
                           Network{kIpModeFullDhcp, ""}, Network{kIpModeNone, "x"},
                           Network{kIpModeStatic, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
                           Network{kIpModeStatic, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"}}) {
    NetworkSettings settings;
    settings.hostName = n.host;
    settings.ipMode = n.mode;
    settings.address = Ip(192, 168, 1, 30);
    settings.subnet = Ip(255, 255, 255, 0);
    settings.gateway = Ip(192, 168, 1, 1);
    cases.push_back({"set network, mode " + std::to_string(n.mode) + ", host " + n.host,
                     ToBytes(BuildSetNetwork(kUnitId, settings)), false});
  }
  for (int round = 0; round < 2; ++round) {
    NtpServerSettings servers;
    for (int k = 0; k < 4; ++k) {
      // Round 0 enables servers 0 and 2, round 1 servers 1 and 3, so each server is sent both on
      // and off.
      servers[k].enabled = (k + round) % 2 == 0 ? 7 : 0;
      servers[k].address = Ip(10, round, k, 9);
    }
    cases.push_back({"set NTP servers " + std::to_string(round),
                     ToBytes(BuildSetNtp(kUnitId, servers)), false});
  }
  return cases;
}

// Datagrams one byte off every length a type is sent with, unknown types,
// and lengths no type has.
std::vector<Case> MalformedCases() {
  // WriteU16 needs two bytes of room, so a one-byte datagram gets just the low byte of the type.
  // The remaining bytes are 0xA5.
  auto datagram = [](std::uint16_t type, std::size_t length) {
    Bytes b(length, 0xA5);
    if (length >= 2) WriteU16(b.data(), type);
    if (length == 1) b[0] = static_cast<std::uint8_t>(type);
    return b;
  };
  std::vector<Case> cases;
  for (const MessageKind& kind : kCatalogue) {
    for (std::size_t length : {kind.length, kind.shortLength}) {
      // A length of zero means that the type has no such form; going on would make length - 1 wrap
      // round to a huge size.
      if (length == 0) continue;
      for (std::size_t off : {length - 1, length + 1}) {
        // One byte off one form could be the exact length of the type's other form, which would be
        // a well-formed message.
        if (IsValidMessage(datagram(kind.type, off))) continue;
        cases.push_back({std::string(kind.name) + " of " + std::to_string(off) + " bytes",
                         datagram(kind.type, off), true});
      }
    }
  }
  for (std::uint16_t unknown : {0, 2, 4, 48, 51, 0x7777, 0xFFFF}) {
    for (std::size_t length : {16, 392, 1052}) {
      cases.push_back({"unknown type " + std::to_string(unknown), datagram(unknown, length), true});
    }
  }
  cases.push_back({"one byte", datagram(MSG_ANNOUNCE, 1), true});
  // Type and length each belong to a zone table, but not to the same form, so the pair must be
  // refused.
  cases.push_back({"the short zone table type at the long length",
                   datagram(MSG_ZONE_TABLE, kZoneTableLongSize), true});
  cases.push_back({"above the largest message", datagram(MSG_ZONE_TABLE_LONG, 1053), true});
  // A catalogue change that makes one of these datagrams valid is reported here by name, before
  // tshark runs.
  for (const Case& c : cases) EXPECT_FALSE(IsValidMessage(c.payload)) << c.name;
  return cases;
}

class Dissector : public ::testing::Test {
 protected:
  void SetUp() override {
    m_tshark = FindTshark();
    // The skip leaves SetUp at once and the test body does not run, but TearDown still does, with
    // m_scratch empty.
    if (m_tshark.empty()) GTEST_SKIP() << "tshark is not installed: scripts/deps.sh installs it";
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable array
    // and not a string literal.
    char pattern[] = "/tmp/tesk-dissector.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_scratch = pattern;
  }
  void TearDown() override {
    if (!m_scratch.empty()) std::filesystem::remove_all(m_scratch);
  }

  // Writes the cases as one capture, has tshark decode it and checks every
  // frame against what its bytes say.
  void Check(const std::vector<Case>& cases) {
    std::vector<CapturedDatagram> datagrams;
    for (const Case& c : cases) {
      // Both directions go to kUnitPort. Only the source port differs, since the tool sends from
      // an unbound socket.
      datagrams.push_back(
          c.fromUnit ? CapturedDatagram{kUnit, kTool, kUnitPort, kUnitPort, c.payload}
                     : CapturedDatagram{kTool, kUnit, kToolSendPort, kUnitPort, c.payload});
    }
    const std::string capture = m_scratch + "/crafted.pcap";
    ASSERT_TRUE(WritePcap(capture, datagrams));
    const Decoded decoded = DecodeWithTshark(m_tshark, TESK_DISSECTOR_SCRIPT, capture, m_scratch);
    ASSERT_TRUE(decoded.ran) << decoded.errors;
    EXPECT_EQ(decoded.errors, "");
    // Frames are matched to cases by index, so a differing count has to stop the check before
    // frames[i] is read.
    ASSERT_EQ(decoded.frames.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const DecodedFrame& frame = decoded.frames[i];
      const std::vector<const ShownField*> payload = frame.All("udp.payload");
      ASSERT_EQ(payload.size(), 1u) << cases[i].name;
      // This proves that frame i carries case i; a mismatch ends the check, as later pairs could
      // not be relied on. The payload's position then serves as the base for all field offsets.
      ASSERT_EQ(FromHex(payload[0]->value), cases[i].payload) << cases[i].name;
      // CheckFrame gives an empty text when all holds. A fault is not fatal here, so the remaining
      // frames are still checked.
      EXPECT_EQ(CheckFrame(frame, cases[i].payload, payload[0]->pos), "")
          << "frame " << frame.number << ", " << cases[i].name;
    }
  }

  std::string m_tshark;
  // Holds the capture and is passed to the tshark run; it is set only once mkdtemp has succeeded,
  // so TearDown removes nothing else.
  std::string m_scratch;
};

TEST_F(Dissector, DecodesAnnouncesInBothForms) { Check(AnnounceCases()); }
TEST_F(Dissector, DecodesStatusRepliesOverEveryCode) { Check(StatusCases()); }
TEST_F(Dissector, DecodesZoneTablesAndSetsInBothForms) { Check(ZoneCases()); }
TEST_F(Dissector, DecodesEveryCommandToAUnit) { Check(CommandCases()); }
// CheckFrame wants a warning on each of these frames and treats a Lua error or an expert error as
// a fault.
TEST_F(Dissector, WarnsOfWrongLengthsAndUnknownTypesWithoutALuaError) { Check(MalformedCases()); }

}  // namespace
}  // namespace tesk::test
