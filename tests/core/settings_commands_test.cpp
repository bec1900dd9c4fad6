// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/announce.h"
#include "protocol/set_network.h"
#include "protocol/set_ntp.h"
#include "protocol/status_reply.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk {
namespace {

using unitwire::AnnounceBytes;
using unitwire::AnnounceFields;
using unitwire::Bytes;
using unitwire::Ip;
using unitwire::StatusBytes;
using unitwire::StatusFields;

// Twelve different bytes, so a unit id that is shifted, reordered or cut short in the datagram
// can't match by chance.
const UnitId kUnit{0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24, 0x31, 0x32, 0x33, 0x34};

// A datagram written out field by field: each piece is appended in wire
// order, and the whole is padded with zeros to its size.
class Wire {
 public:
  // Takes plain ints and keeps the low eight bits of each. Every appender returns the object
  // itself, so a datagram reads as one chain in wire order.
  Wire& Bytes(std::initializer_list<int> bytes) {
    for (int b : bytes) m_bytes.push_back(static_cast<std::uint8_t>(b));
    return *this;
  }
  Wire& Zeros(std::size_t n) {
    m_bytes.insert(m_bytes.end(), n, 0);
    return *this;
  }
  Wire& Text(const std::string& s) {
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    return *this;
  }
  Wire& Unit() {
    m_bytes.insert(m_bytes.end(), kUnit.begin(), kUnit.end());
    return *this;
  }
  // Works on a copy, so the pieces collected so far stay as they are. resize() also cuts: pieces
  // that add up to more than the size would lose their tail silently, so the caller's pieces must
  // fit.
  unitwire::Bytes PaddedTo(std::size_t size) const {
    unitwire::Bytes b = m_bytes;
    b.resize(size, 0);
    return b;
  }

 private:
  // Spelled with its namespace because inside this class the plain name Bytes means the appender
  // above.
  unitwire::Bytes m_bytes;
};

template <std::size_t N>
Bytes AsBytes(const std::array<std::uint8_t, N>& a) {
  // BuildSetNetwork and BuildSetNtp results become vectors here, so that one EXPECT_EQ covers both
  // length and content.
  return Bytes(a.begin(), a.end());
}

// The announce as the record keeps it: decoded from the bytes a unit sends.
AnnounceInfo Decoded(const Bytes& announce) {
  // The value is taken without a check, so the bytes passed in must form an announce that the
  // decoder accepts.
  return DecodeAnnounce(announce.data(), announce.size()).value();
}

// ---------------------------------------------------------------------------
// Set network

TEST(SetNetwork, StaticSettingsToTheByte) {
  NetworkSettings s;
  s.hostName = "CLOCK1";
  s.ipMode = kIpModeStatic;
  s.address = Ip(192, 168, 1, 30);
  s.subnet = Ip(255, 255, 255, 0);
  s.gateway = Ip(192, 168, 1, 1);
  // The offsets add up as 4 + 12 + 32 = 48 for the mode, three addresses up to 64, then 74 zeros
  // to reach the name at 138. The six letters end at 144 and the padding supplies the rest.
  const Bytes expected = Wire()
                             .Bytes({0x05, 0x00, 0x00, 0x00})  // type 5
                             .Unit()                           // bytes 4-15
                             .Zeros(32)                        // 16-47
                             .Bytes({0x00, 0x00, 0x00, 0x00})  // 48: IP mode 0
                             .Bytes({0xC0, 0xA8, 0x01, 0x1E})  // 52: 192.168.1.30
                             .Bytes({0xFF, 0xFF, 0xFF, 0x00})  // 56: 255.255.255.0
                             .Bytes({0xC0, 0xA8, 0x01, 0x01})  // 60: 192.168.1.1
                             .Zeros(74)                        // 64-137
                             .Text("CLOCK1")                   // 138: host name
                             .PaddedTo(kSetNetworkSize);
  EXPECT_EQ(AsBytes(BuildSetNetwork(kUnit, s)), expected);
}

struct ModeCase {
  std::int32_t mode;
  // The mode as it lies on the wire, least significant byte first; -1 is therefore four bytes of
  // 0xFF.
  std::array<std::uint8_t, 4> modeBytes;
  bool addressesSent;
};

TEST(SetNetwork, AddressesGoOutOnlyInStaticMode) {
  const ModeCase cases[] = {
      {0, {0x00, 0x00, 0x00, 0x00}, true},
      {1, {0x01, 0x00, 0x00, 0x00}, false},
      {2, {0x02, 0x00, 0x00, 0x00}, false},
      {-1, {0xFF, 0xFF, 0xFF, 0xFF}, false},  // no mode chosen
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE("IP mode " + std::to_string(c.mode));
    NetworkSettings s;
    s.ipMode = c.mode;
    // All three addresses are non-zero in every case, so a zero read back means the builder
    // withheld the address, not that none was set.
    s.address = Ip(10, 0, 0, 5);
    s.subnet = Ip(255, 0, 0, 0);
    s.gateway = Ip(10, 0, 0, 1);
    const auto d = BuildSetNetwork(kUnit, s);
    // Compared as raw bytes rather than read back as a number, so that the byte order is checked
    // too.
    EXPECT_EQ(std::vector<std::uint8_t>(d.begin() + 48, d.begin() + 52),
              std::vector<std::uint8_t>(c.modeBytes.begin(), c.modeBytes.end()));
    EXPECT_EQ(ReadAddress(&d[52]), c.addressesSent ? s.address : 0u);
    EXPECT_EQ(ReadAddress(&d[56]), c.addressesSent ? s.subnet : 0u);
    EXPECT_EQ(ReadAddress(&d[60]), c.addressesSent ? s.gateway : 0u);
  }
}

struct NameCase {
  const char* label;
  std::string name;
  std::string field;  // the 32 bytes at 138, zeros after the name
};

TEST(SetNetwork, HostNameIsTheFirst32Bytes) {
  // 26 letters and 6 digits, exactly the width of the name field.
  const std::string n32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  const NameCase cases[] = {
      {"empty", "", ""},
      {"short", "clock-1", "clock-1"},
      {"31 characters", n32.substr(0, 31), n32.substr(0, 31)},
      {"32 characters, no terminating zero", n32, n32},
      {"40 characters", n32 + "6789abcd", n32},
      {"spaces and punctuation kept as typed", " a b!~ ", " a b!~ "},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.label);
    NetworkSettings s;
    s.hostName = wxString::FromUTF8(c.name);
    const auto d = BuildSetNetwork(kUnit, s);
    // Starts as 32 zeros and is overlaid with the expected text: "clock-1" gives 7 characters and
    // 25 zeros. The text in the table must not exceed 32 characters, or the copy would run past
    // the end.
    std::string field(32, '\0');
    std::copy(c.field.begin(), c.field.end(), field.begin());
    EXPECT_EQ(std::string(d.begin() + 138, d.begin() + 170), field);
    // Nothing spills past the field.
    for (std::size_t i = 170; i < d.size(); ++i) ASSERT_EQ(d[i], 0) << "byte " << i;
  }
}

TEST(SetNetwork, SettingsComeFromTheAnnounceBytes) {
  AnnounceFields f;
  f.hostName = "lobby-clock";
  f.address = Ip(192, 168, 1, 20);
  // Each address differs from the others, so two fields swapped on the way from the announce would
  // show.
  f.subnet = Ip(255, 255, 254, 0);
  f.gateway = Ip(192, 168, 0, 1);
  f.ipMode = 3;
  const Bytes announce = AnnounceBytes(f);
  const NetworkSettings s = NetworkSettingsFromAnnounce(Decoded(announce));
  EXPECT_EQ(s.hostName, "lobby-clock");
  EXPECT_EQ(s.address, f.address);
  EXPECT_EQ(s.subnet, f.subnet);
  EXPECT_EQ(s.gateway, f.gateway);
  EXPECT_EQ(s.ipMode, 3);
}

TEST(SetNetwork, ModeByteReadsUnsigned) {
  AnnounceFields f;
  // Read as a signed byte this would become -1, which the mode cases above use for no mode chosen.
  f.ipMode = 0xFF;
  const NetworkSettings s = NetworkSettingsFromAnnounce(Decoded(AnnounceBytes(f)));
  EXPECT_EQ(s.ipMode, 255);
}

TEST(SetNetwork, AFullHostNameFieldIsReadWhole) {
  AnnounceFields f;
  // With all 32 bytes used there is no terminating zero, so the reader has to stop at the field's
  // width.
  f.hostName = std::string(32, 'h');
  const NetworkSettings s = NetworkSettingsFromAnnounce(Decoded(AnnounceBytes(f)));
  EXPECT_EQ(s.hostName, wxString(32, 'h'));
}

// ---------------------------------------------------------------------------
// Set NTP

TEST(SetNtp, OneServerEnabledToTheByte) {
  // The braces zero all four entries, so those not set below are off at 0.0.0.0.
  NtpServerSettings servers{};
  servers[0] = {1, Ip(10, 1, 0, 1)};
  const Bytes expected = Wire()
                             .Bytes({0x37, 0x00, 0x00, 0x00})  // type 55
                             .Unit()                           // bytes 4-15
                             .Zeros(32)                        // 16-47
                             .Bytes({0x00, 0x01, 0x00, 0x00})  // entry 1: mode 0, enabled
                             .Bytes({0x0A, 0x01, 0x00, 0x01})  // 10.1.0.1
                             .Zeros(60)
                             .Zeros(3 * 68)  // entries 2-4: off at 0.0.0.0
                             .PaddedTo(kSetNtpSize);
  ASSERT_EQ(expected.size(), kSetNtpSize);
  EXPECT_EQ(AsBytes(BuildSetNtp(kUnit, servers)), expected);
}

TEST(SetNtp, EveryEntryCarriesItsFlagAndAddress) {
  NtpServerSettings servers{};
  servers[0] = {0, Ip(10, 0, 0, 7)};  // disabled, address still sent
  servers[1] = {1, Ip(10, 0, 0, 8)};
  servers[2] = {7, Ip(10, 0, 0, 9)};  // any non-zero flag goes out as 1
  servers[3] = {-1, Ip(172, 16, 0, 1)};
  const auto d = BuildSetNtp(kUnit, servers);
  const int flags[] = {0, 1, 1, 1};
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE("entry " + std::to_string(k + 1));
    // Entries are 68 bytes each and start at 48, 116, 184 and 252; the last one ends at 320.
    const std::size_t s = 48 + 68 * k;
    EXPECT_EQ(d[s], 0);
    EXPECT_EQ(d[s + 1], flags[k]);
    EXPECT_EQ(d[s + 2], 0);
    EXPECT_EQ(d[s + 3], 0);
    EXPECT_EQ(ReadAddress(&d[s + 4]), servers[k].address);
    for (std::size_t i = s + 8; i < s + 68; ++i) ASSERT_EQ(d[i], 0) << "byte " << i;
  }
}

TEST(SetNtp, ServersComeFromTheStatusEntries) {
  StatusFields f;
  f.syncSource = 2;  // read whatever the source
  f.servers[0].enabled = 1;
  f.servers[0].address = Ip(10, 1, 0, 1);
  // The flag byte is kept as received, 7 staying 7 and 0xFF becoming 255 rather than -1. Reducing
  // it to 1 happens only when BuildSetNtp writes the datagram.
  f.servers[1].enabled = 7;
  f.servers[1].address = Ip(10, 1, 0, 2);
  f.servers[2].address = Ip(10, 1, 0, 3);
  f.servers[3].enabled = 0xFF;
  f.servers[3].address = Ip(10, 1, 0, 4);
  f.servers[3].addressMode = 1;
  // The temporary reply bytes live until the end of this whole statement, so the pointer holds
  // through decoding. The result is dereferenced unchecked, so the reply must be one that
  // DecodeStatus accepts.
  const NtpServerSettings s =
      NtpServersFromStatus(*DecodeStatus(StatusBytes(f).data(), kStatusSize));
  const std::int32_t enabled[] = {1, 7, 0, 255};
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE("server " + std::to_string(k + 1));
    EXPECT_EQ(s[k].enabled, enabled[k]);
    EXPECT_EQ(s[k].address, f.servers[k].address);
  }
}

}  // namespace
}  // namespace tesk
