// SPDX-License-Identifier: MIT

// The simulator as a program, over real sockets on loopback: it answers and
// obeys from each unit's own address, logs every datagram, and refuses a
// faulty fleet file with a message.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>

#include "protocol/announce.h"
#include "protocol/set_zones.h"
#include "protocol/status_reply.h"
#include "protocol/zone_table.h"
#include "tests/sim/sim_process.h"
#include "tests/support/private_network.h"
#include "tools/unitsim/junk.h"

namespace tesk::sim::test {
namespace {

using tesk::unitwire::Ip;

// Two units of their own on loopback addresses, and one without an address
// that only hears broadcasts.
constexpr const char* kFleet = R"({"units": [
  {"mac": "00:1A:2B:00:00:01", "hostName": "alpha", "address": "127.0.1.1",
   "unitId": "a1a1a1a1a2a2a2a2a3a3a3a3", "deviceType": "0x00010000", "softwareVersion": "0x0254",
   "status": {"syncSource": 1, "servers": [{"enabled": 1, "address": "10.0.0.1"}]},
   "zones": {"pageCount": 2, "holdTime": 7, "entries": [{"location": 5, "legend": "OSLO"}]}},
  {"mac": "00:1A:2B:00:00:02", "hostName": "beta", "address": "127.0.1.2",
   "unitId": "b1b1b1b1b2b2b2b2b3b3b3b3", "deviceType": "0x00010000", "softwareVersion": "0x0253",
   "announceBytes": 84},
  {"mac": "00:1A:2B:00:00:03", "hostName": "nowhere", "address": "0.0.0.0",
   "unitId": "c1c1c1c1c2c2c2c2c3c3c3c3", "announceBytes": 76}
]})";

// Runs the simulator as a real program and judges it from outside, by the datagrams it sends, the
// JSON lines it logs and its exit code. The UnitSim fixture starts a fresh child on kFleet for
// each of its tests; the other tests start their own with generated units, faulty arguments, a
// control file or a burst. Replies and log lines queue up separately and are read in order, so one
// left unread is what the next read of that queue returns. Several tests rely on this and use a
// later answer as a marker.
const UnitId kAlpha{0xa1, 0xa1, 0xa1, 0xa1, 0xa2, 0xa2, 0xa2, 0xa2, 0xa3, 0xa3, 0xa3, 0xa3};
// Both identifiers repeat the unitId texts of "alpha" and "nowhere" in kFleet; if one side changes
// alone, commands no longer find their unit.
const UnitId kNowhere{0xc1, 0xc1, 0xc1, 0xc1, 0xc2, 0xc2, 0xc2, 0xc2, 0xc3, 0xc3, 0xc3, 0xc3};

std::string WriteFleet(const std::string& name, const std::string& text) {
  const std::string path = std::string(TEST_TEMP_DIR) + "/" + name;
  // The stream is a temporary, closed at the end of this statement, so the text is on file before
  // a simulator is started on it.
  std::ofstream(path) << text;
  return path;
}

Bytes Discover() {
  const auto d = BuildDiscoverRequest();
  return Bytes(d.begin(), d.end());
}

Bytes Short(std::uint16_t type, const UnitId& id) {
  const auto c = BuildShortCommand(type, id);
  return Bytes(c.begin(), c.end());
}

// A datagram of `length` bytes, zero but for its type.
Bytes Typed(std::uint16_t type, std::size_t length) {
  // The type takes two bytes, so `length` must be at least 2.
  Bytes b(length, 0);
  WriteU16(b.data(), type);
  return b;
}

// The host name of an announce of either form.
std::string Host(const Received& r) {
  Bytes wide = r.bytes;
  wide.resize(kAnnounceSize);  // a 76-byte announce reads as the long form, as the tool reads it
  const auto info = DecodeAnnounce(wide.data(), wide.size());
  // An answer that cannot be decoded gets a name no unit has, so it shows up as a wrong entry
  // instead of vanishing.
  if (!info) return "?";
  const auto* name = info->hostName.data();
  // The name ends at the first zero. One that fills the field has none; find then returns the end,
  // and the whole field is the name.
  return std::string(name, std::find(name, name + info->hostName.size(), 0));
}

class UnitSim : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file is named after the test, so tests running side by side do not overwrite each
    // other's fleet.
    m_sim = std::make_unique<SimProcess>(
        std::vector<std::string>{"--fleet", WriteFleet(Name() + ".json", kFleet)});
    // A fatal failure in SetUp keeps the test body from running, so the bodies may count on a
    // started simulator.
    ASSERT_TRUE(m_sim->Started()) << m_sim->Output();
  }

  static std::string Name() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  // Every announce that answers one discovery, by host name.
  std::map<std::string, Received> DiscoverAll(std::size_t expected) {
    m_sim->Broadcast(Discover());
    std::map<std::string, Received> found;
    // Ends when enough names are in, or when nothing has come for Receive's default 3 seconds. A
    // result smaller than `expected` therefore means missing answers.
    while (found.size() < expected) {
      auto r = m_sim->Receive();
      if (!r) break;
      // emplace keeps the first answer under a name. A second one with the same name is not
      // counted, so it cannot stand in for a unit that stayed silent.
      found.emplace(Host(*r), *r);
    }
    return found;
  }

  std::unique_ptr<SimProcess> m_sim;
};

TEST_F(UnitSim, EveryUnitAnswersADiscoveryFromItsOwnAddressInItsOwnForm) {
  const auto found = DiscoverAll(3);
  ASSERT_EQ(found.size(), 3u) << m_sim->Output();
  EXPECT_EQ(found.at("alpha").bytes.size(), 84u);
  EXPECT_EQ(found.at("alpha").from, Ip(127, 0, 1, 1));
  EXPECT_EQ(found.at("alpha").fromPort, m_sim->Port());
  EXPECT_EQ(found.at("beta").from, Ip(127, 0, 1, 2));
  EXPECT_EQ(found.at("nowhere").bytes.size(), 76u);

  // One datagram makes one log line, however many units it reaches: the broadcast is logged once,
  // with a unitCount of 3.
  const auto line = m_sim->NextLogLine();
  ASSERT_TRUE(line);
  EXPECT_EQ((*line)["event"], "received");
  EXPECT_EQ((*line)["type"], 3);
  EXPECT_EQ((*line)["broadcast"], true);
  EXPECT_EQ((*line)["action"], "announce");
  EXPECT_EQ((*line)["unitCount"], 3);
  // The whole request in hex: 2 digits for the type's low byte and 150 zeros make 152 digits,
  // which is 76 bytes.
  EXPECT_EQ((*line)["hex"], "03" + std::string(150, '0'));
}

TEST_F(UnitSim, ADiscoveryToOneAddressIsAnsweredByThatUnitAlone) {
  m_sim->Send(Discover(), "127.0.1.2");
  const auto r = m_sim->Receive();
  ASSERT_TRUE(r);
  EXPECT_EQ(Host(*r), "beta");
  // Nothing else answers: the next datagram is the answer to a later query.
  m_sim->Send(Short(MSG_GET_STATUS, kAlpha), "127.0.1.1");
  const auto next = m_sim->Receive();
  ASSERT_TRUE(next);
  // Told apart by size: a further announce would have 84 or 76 bytes and would have arrived before
  // this 392-byte status reply.
  EXPECT_EQ(next->bytes.size(), 392u);
}

TEST_F(UnitSim, QueriesAreAnsweredOnlyForTheUnitsOwnIdentifier) {
  struct Case {
    const char* name;
    Bytes datagram;
    const char* to;
    std::size_t replySize;  // 0: no answer
    const char* action;
  };
  // Differs from alpha's identifier in the first byte only.
  UnitId stranger = kAlpha;
  stranger[0] = 0;
  // A query needs both the right address and the right identifier: alpha's own identifier sent to
  // beta's address is ignored. The unit without an address can be reached only through the
  // broadcast alias.
  const Case cases[] = {
      {"status, own id", Short(MSG_GET_STATUS, kAlpha), "127.0.1.1", 392, "status"},
      {"status, other id", Short(MSG_GET_STATUS, stranger), "127.0.1.1", 0, "ignored"},
      {"status, beta's address", Short(MSG_GET_STATUS, kAlpha), "127.0.1.2", 0, "ignored"},
      {"long zones by version", Short(MSG_GET_ZONES_LONG, kAlpha), "127.0.1.1", 1052, "zone-table"},
      {"no address: by broadcast", Short(MSG_GET_STATUS, kNowhere), kBroadcastAlias, 392, "status"},
      {"unheld address", Short(MSG_GET_STATUS, kNowhere), "127.0.1.9", 0, "ignored"},
      {"off by one", Typed(MSG_GET_STATUS, 17), "127.0.1.1", 0, "ignored"},
      {"a unit's message", Typed(MSG_ANNOUNCE, 84), "127.0.1.1", 0, "ignored"},
  };
  for (const Case& c : cases) {
    m_sim->Send(c.datagram, c.to);
    // Ignored datagrams are logged too, so one line is due in every case. Taking it here, before
    // the marker is sent, keeps line and case together.
    const auto line = m_sim->NextLogLine();
    ASSERT_TRUE(line) << c.name;
    EXPECT_EQ((*line)["action"], c.action) << c.name << ": " << line->dump();
    EXPECT_EQ((*line)["to"], c.to) << c.name;
    // A status request to alpha marks the end of whatever this case caused.
    m_sim->Send(Short(MSG_GET_ZONES_LONG, kAlpha), "127.0.1.1");
    // Where an answer is due it is read before the marker's. Where none is due this is skipped,
    // and the marker must be the first to arrive.
    if (c.replySize != 0) {
      const auto reply = m_sim->Receive();
      ASSERT_TRUE(reply) << c.name;
      EXPECT_EQ(reply->bytes.size(), c.replySize) << c.name;
    }
    const auto marker = m_sim->Receive();
    ASSERT_TRUE(marker) << c.name;
    // The marker is alpha's zone table, 1052 bytes. A 392-byte status reply in its place would
    // belong to the case itself, which was to get no answer or just one.
    EXPECT_EQ(marker->bytes.size(), 1052u) << c.name << ": an unexpected answer came first";
    // Takes the marker's own log line; left in the queue, it would be read as the next case's.
    ASSERT_TRUE(m_sim->NextLogLine()) << c.name;
  }
}

TEST_F(UnitSim, ASetNetworkMovesTheUnitToItsNewAddressAndName) {
  // The buffer starts as zeros and the mode is never written, so the command asks for mode 0,
  // static. Only in that mode does a unit take the address sent, and the check of ipMode below
  // relies on it.
  Bytes set(kSetNetworkSize);
  WriteCommandHeader(set.data(), set.size(), MSG_SET_NETWORK, kAlpha);
  WriteAddress(&set[set_network::kAddress], Ip(127, 0, 1, 77));
  WriteAddress(&set[set_network::kSubnet], Ip(255, 255, 0, 0));
  const std::string name = "alpha-moved";
  std::copy(name.begin(), name.end(), &set[set_network::kHostName]);
  m_sim->Send(set, "127.0.1.1");
  const auto line = m_sim->NextLogLine();
  ASSERT_TRUE(line);
  EXPECT_EQ((*line)["action"], "set-network");
  EXPECT_EQ((*line)["units"], nlohmann::json::array({"00:1A:2B:00:00:01"}));

  // Three answers are still expected: the unit is known by its new name now, not added as a
  // fourth.
  const auto found = DiscoverAll(3);
  ASSERT_EQ(found.count("alpha-moved"), 1u) << m_sim->Output();
  EXPECT_EQ(found.at("alpha-moved").from, Ip(127, 0, 1, 77));
  const auto info = DecodeAnnounce(found.at("alpha-moved").bytes.data(), 84);
  EXPECT_EQ(info->address, Ip(127, 0, 1, 77));
  EXPECT_EQ(info->subnet, Ip(255, 255, 0, 0));
  EXPECT_EQ(info->ipMode, 0);

  // It now hears its new address, and nobody answers at the old one.
  m_sim->Send(Short(MSG_GET_STATUS, kAlpha), "127.0.1.1");
  // The two queries ask for different things so that the answer tells which was heard: 1052 bytes
  // come from the new address, while 392 would mean the old one still answers.
  m_sim->Send(Short(MSG_GET_ZONES_LONG, kAlpha), "127.0.1.77");
  const auto reply = m_sim->Receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->bytes.size(), 1052u) << "the old address still answered";
  EXPECT_EQ(reply->from, Ip(127, 0, 1, 77));
}

TEST_F(UnitSim, SetNtpAndSetZonesShowInTheNextReplies) {
  Bytes ntp(kSetNtpSize);
  WriteCommandHeader(ntp.data(), ntp.size(), MSG_SET_NTP, kAlpha);
  // Only the third server is filled in; the other entries stay zero and are taken as settings as
  // well.
  ntp[set_ntp::EntryOffset(2) + set_ntp::kEntryEnabled] = 1;
  WriteAddress(&ntp[set_ntp::EntryOffset(2) + set_ntp::kEntryAddress], Ip(10, 9, 8, 7));
  m_sim->Send(ntp, "127.0.1.1");

  ZoneTable edited;
  edited.pageCount = 3;
  edited.holdTime = 15;
  // The last of the thirty zones, which only the long form reaches; alpha is at version 2.54 and
  // uses that form.
  edited.location[29] = 88;
  const Bytes zones = BuildSetZones(kAlpha, edited, true);
  m_sim->Send(zones, "127.0.1.1");

  m_sim->Send(Short(MSG_GET_STATUS, kAlpha), "127.0.1.1");
  const auto status = m_sim->Receive();
  ASSERT_TRUE(status);
  const auto s = DecodeStatus(status->bytes.data(), status->bytes.size());
  ASSERT_TRUE(s);
  // kFleet starts alpha with its first server enabled, so a 0 here shows that the command replaced
  // that entry as well.
  EXPECT_EQ(s->servers[0].enabled, 0);
  EXPECT_EQ(s->servers[2].enabled, 1);
  EXPECT_EQ(s->servers[2].address, Ip(10, 9, 8, 7));

  m_sim->Send(Short(MSG_GET_ZONES_LONG, kAlpha), "127.0.1.1");
  const auto table = m_sim->Receive();
  ASSERT_TRUE(table);
  ZoneTable read;
  ASSERT_TRUE(read.LoadLong(table->bytes.data(), table->bytes.size()));
  EXPECT_EQ(read.pageCount, 3);
  EXPECT_EQ(read.holdTime, 15);
  EXPECT_EQ(read.location[29], 88);
  // The fleet file puts location 5 in this zone. The edit never names it, and a set writes the
  // whole table, so it falls back to 0.
  EXPECT_EQ(read.location[0], 0) << "the set replaced the file's first zone";
}

TEST_F(UnitSim, RebootAndFirmwareModeAreLoggedWithTheirBytes) {
  // This unit has no address of its own, so the command can reach it only as a broadcast; its
  // identifier singles it out.
  m_sim->Send(Short(MSG_REBOOT, kNowhere), kBroadcastAlias);
  m_sim->Send(Short(MSG_FIRMWARE_MODE, kAlpha), "127.0.1.1");
  // The lines come in the order the commands were sent, so the first belongs to the reboot.
  const auto reboot = m_sim->NextLogLine();
  const auto firmware = m_sim->NextLogLine();
  ASSERT_TRUE(reboot && firmware);
  EXPECT_EQ((*reboot)["action"], "reboot");
  EXPECT_EQ((*reboot)["name"], "MSG_REBOOT");
  EXPECT_EQ((*reboot)["units"], nlohmann::json::array({"00:1A:2B:00:00:03"}));
  // The 16 bytes as sent: 77 is the type with its low byte first, three zero bytes follow, then
  // the twelve bytes of the identifier.
  EXPECT_EQ((*reboot)["hex"], "77000000c1c1c1c1c2c2c2c2c3c3c3c3");
  EXPECT_EQ((*firmware)["action"], "firmware-mode");
  EXPECT_EQ((*firmware)["units"], nlohmann::json::array({"00:1A:2B:00:00:01"}));
  // Must come before the next check: Terminate reads the log to its end, and only then is the
  // "stopped" line in Output().
  EXPECT_EQ(m_sim->Terminate(), 0);
  EXPECT_NE(m_sim->Output().find("\"event\":\"stopped\""), std::string::npos) << m_sim->Output();
}

TEST_F(UnitSim, SurvivesJunkAndStillAnswers) {
  const auto junk = JunkDatagrams(300, 7);
  for (std::size_t i = 0; i < junk.size(); ++i) {
    m_sim->Send(junk[i], "127.0.1.1");
    // Waiting for the line before sending the next datagram keeps the two in step, so a simulator
    // that dies or hangs is reported with the index of the datagram that caused it.
    const auto line = m_sim->NextLogLine();
    ASSERT_TRUE(line) << "datagram " << i << " of " << junk[i].size() << " bytes";
    EXPECT_EQ((*line)["length"], junk[i].size()) << "datagram " << i;
  }
  // Junk may hold a valid discovery or query by chance; drain what it caused.
  while (m_sim->Receive(200)) {
  }
  // The queue was empty for 200 ms, so the next datagram should be the answer to this query, which
  // shows that the simulator still works.
  m_sim->Send(Short(MSG_GET_STATUS, kAlpha), "127.0.1.1");
  const auto r = m_sim->Receive();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->bytes.size(), 392u);
}

TEST(UnitSimLoad, GeneratedUnitsAllAnswerAfterTheirDelay) {
  SimProcess sim({"--count", "200", "--first-address", "127.0.2.1", "--delay-ms", "150",
                  "--spread-ms", "100"});
  ASSERT_TRUE(sim.Started()) << sim.Output();
  timespec start{};
  // Read before the request goes out, so the time measured can only be longer than the simulator's
  // own delay, never shorter.
  clock_gettime(CLOCK_MONOTONIC, &start);
  sim.Broadcast(Discover());
  std::set<std::uint32_t> from;
  bool first = true;
  // Counts distinct senders, so a unit that answers twice does not hide one that is silent. A
  // 3-second gap ends the loop, and the size check below then tells how many came.
  while (from.size() < 200) {
    const auto r = sim.Receive();
    if (!r) break;
    if (first) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      // The nanosecond part may be negative and is then taken off the whole seconds: from 5.950 s
      // to 6.110 s gives 1000 - 840 = 160 ms.
      const long long ms =
          (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
      // Only the first answer is timed: if that one kept the least delay, the later ones did too.
      EXPECT_GE(ms, 150) << "the first answer came before the least delay";
      first = false;
    }
    EXPECT_EQ(r->bytes.size(), 84u);
    from.insert(r->from);
  }
  EXPECT_EQ(from.size(), 200u) << "distinct answering addresses";
}

TEST(UnitSimStart, RefusesFaultyInputWithAMessage) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  // Valid JSON whose "mac" is a number, so the fault lies in one field and the message must name
  // its place, units[0].mac.
  const std::string broken =
      WriteFleet("broken.json", "{\"units\": [{\"mac\": 7, \"address\": \"0.0.0.0\"}]}");
  const std::string truncated = WriteFleet("truncated.json", "{\"units\": [");
  // The exit code tells the two kinds of fault apart: 3 for a fleet file that cannot be read or
  // used, 2 for a command line that is wrong in itself.
  const Case cases[] = {
      {"bad field", {"--fleet", broken}, 3, "units[0].mac: expected a MAC address"},
      {"not JSON", {"--fleet", truncated}, 3, "not valid JSON"},
      {"missing file", {"--fleet", "/nonexistent.json"}, 3, "/nonexistent.json: cannot be read"},
      {"no fleet", {}, 2, "give either --fleet FILE or --count N"},
      {"both", {"--fleet", broken, "--count", "3"}, 2, "give either"},
      {"bad count", {"--count", "many"}, 2, "--count needs a number"},
      {"bad address", {"--count", "3", "--first-address", "10.77"}, 2, "needs an IPv4 address"},
      {"unknown option", {"--colour"}, 2, "unknown option --colour"},
      {"no sender",
       {"--count", "3", "--burst-senders", "0"},
       2,
       "--burst-senders needs at least 1"},
      {"too many senders", {"--count", "3", "--burst-senders", "65"}, 2, "from 0 to 64"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop because RunToEnd appends to it; text from an earlier case could
    // otherwise satisfy this one's search.
    std::string error;
    EXPECT_EQ(RunToEnd(c.args, &error), c.code) << c.name << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace tesk::sim::test

namespace tesk::sim::test {
namespace {

// A unit's lock, changed while the simulator runs: the control file is read
// on SIGUSR1, and a line it cannot read is named in the log.
TEST(UnitSimControl, ALockTakenAwayAndGivenBackShowsInTheNextStatus) {
  // Both units start locked, so a 0 in a later status can only come from the control file.
  const std::string fleet = WriteFleet("control-fleet.json", R"({"units": [
    {"mac": "00:1A:2B:00:00:01", "hostName": "alpha", "address": "127.0.1.1",
     "unitId": "a1a1a1a1a2a2a2a2a3a3a3a3", "status": {"syncSource": 1, "locked": 1}},
    {"mac": "00:1A:2B:00:00:02", "hostName": "beta", "address": "127.0.1.2",
     "unitId": "b1b1b1b1b2b2b2b2b3b3b3b3", "status": {"syncSource": 1, "locked": 1}}]})");
  const std::string control = std::string(TEST_TEMP_DIR) + "/control";
  SimProcess sim({"--fleet", fleet, "--control", control});
  ASSERT_TRUE(sim.Started()) << sim.Output();
  const UnitId beta{0xb1, 0xb1, 0xb1, 0xb1, 0xb2, 0xb2, 0xb2, 0xb2, 0xb3, 0xb3, 0xb3, 0xb3};

  // Gives the lock as the unit's status reply tells it, or -1 when no reply comes or it cannot be
  // decoded, which differs from both 0 and 1.
  const auto locked = [&](const UnitId& id, const char* address) -> int {
    sim.Send(Short(MSG_GET_STATUS, id), address);
    const auto r = sim.Receive();
    if (!r) return -1;
    const auto s = DecodeStatus(r->bytes.data(), r->bytes.size());
    return s ? s->locked : -1;
  };
  const auto apply = [&](const std::string& lines) -> nlohmann::json {
    // Each call replaces the file's text, and the temporary stream closes it before the signal
    // goes out, so the simulator finds the new lines complete.
    std::ofstream(control) << lines;
    sim.Signal(SIGUSR1);
    // The status queries leave lines of their own in the log, and this is the only place that
    // reads it, so those are passed over until the control line comes.
    while (auto line = sim.NextLogLine()) {
      if ((*line)["event"] == "control") return *line;
    }
    // Becomes a JSON null, which the is_object check turns into a clear failure.
    return nullptr;
  };

  // The steps run in order on one simulator, so each starts from the locks the last one left.
  // `applied` counts the lines that took effect: of "unlock" and "fly away" only the first does,
  // giving 1. A command for a MAC no unit has counts 0 and changes nothing.
  const struct {
    const char* name;
    const char* lines;
    int applied;
    int alpha;
    int beta;
  } steps[] = {
      {"before any control", nullptr, 0, 1, 1},
      {"alpha unlocked, a line that is no command named", "unlock 00:1a:2b:00:00:01\nfly away\n", 1,
       0, 1},
      {"alpha locked again", "lock 00:1A:2B:00:00:01\n", 1, 1, 1},
      {"a MAC no unit has", "unlock 00:1A:2B:00:00:99\n", 0, 1, 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    // The first step sends no control at all and only checks the state from the fleet file.
    if (s.lines != nullptr) {
      const nlohmann::json line = apply(s.lines);
      ASSERT_TRUE(line.is_object()) << "no control line in the log";
      EXPECT_EQ(line["applied"], s.applied);
      if (std::string(s.lines).find("fly") != std::string::npos) {
        EXPECT_EQ(line["unread"], nlohmann::json::array({"fly away"}));
      }
    }
    EXPECT_EQ(locked(kAlpha, "127.0.1.1"), s.alpha);
    EXPECT_EQ(locked(beta, "127.0.1.2"), s.beta);
  }
  EXPECT_EQ(sim.Terminate(), 0);
}

// A burst: the replies due together leave many per system call from the
// wildcard socket, and each still arrives from its unit's own address (a
// unit without one from the namespace's), whole and once, however many
// threads share the sending. In a network of the test's own, as a burst is
// no traffic for a shared loopback.
TEST(UnitSimBurst, EveryAnswerOfABurstArrivesOnceFromItsUnitsOwnAddress) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::size_t units;
    std::size_t senders;  // as the log must tell it
  };
  // The senders expected follow from the replies and the option: 300 replies hold 128 twice, so
  // two threads work although 8 are allowed; 3000 would be enough for 23, but only 3 are allowed;
  // 3 replies leave a single one. Without the option there is one sender even for 2000.
  const Case cases[] = {
      {"2000 generated units, more than one call's worth",
       {"--count", "2000", "--first-address", "127.0.1.1"},
       2000,
       1},
      {"3000 generated units sent by three threads",
       {"--count", "3000", "--first-address", "127.0.1.1", "--burst-senders", "3"},
       3000,
       3},
      {"no thread for fewer than 128 replies: two for 300 units",
       {"--count", "300", "--first-address", "127.0.1.1", "--burst-senders", "8"},
       300,
       2},
      {"a fleet file with a unit of no address of its own",
       {"--fleet", WriteFleet("burst.json", kFleet), "--burst-senders", "4"},
       3,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool skipped = false;
    // The checks inside go through `report` and come back as text, so the test itself fails only
    // at the comparison with an empty string below.
    const std::string failures = tesk::test::RunInPrivateNetwork(
        [&](tesk::test::ChildReport& report) {
          std::vector<std::string> args = c.args;
          args.emplace_back("--burst");
          SimProcess sim(args);
          report.Check(sim.Started(), "the simulator did not start: " + sim.Output());
          // The failed check above is only recorded, so the function has to leave by itself before
          // it waits for answers that cannot come.
          if (!sim.Started()) return;
          const auto d = BuildDiscoverRequest();
          sim.Broadcast(Bytes(d.begin(), d.end()));
          std::set<std::uint32_t> sources;
          std::size_t announces = 0;
          // Counts datagrams, not distinct units: a duplicate uses up a place here and is caught
          // by the set of sources below.
          while (announces < c.units) {
            const auto r = sim.Receive();
            if (!r) break;
            ++announces;
            Bytes wide = r->bytes;
            wide.resize(kAnnounceSize);
            const auto info = DecodeAnnounce(wide.data(), wide.size());
            report.Check(info.has_value(), "an answer that is no announce");
            if (!info) continue;
            // A unit without an address announces 0. It has no source address to be compared with,
            // so it is left out of the two checks on its origin but still counted.
            const bool own = info->address != 0;
            report.Check(!own || r->from == info->address,
                         "an announce of " + unitwire::IpText(info->address) + " came from " +
                             unitwire::IpText(r->from));
            report.Check(r->fromPort == sim.Port(), "an announce from another port");
            if (own) report.Check(sources.insert(r->from).second, "two announces from one unit");
          }
          report.Check(announces == c.units,
                       std::to_string(announces) + " announces of " + std::to_string(c.units));
          // The loop stops at the expected number and would not see a surplus, so the socket is
          // watched for another 200 ms.
          report.Check(!sim.Receive(200), "more announces than units");
          // The log tells the burst and the rate it reached.
          for (auto line = sim.NextLogLine(); line; line = sim.NextLogLine()) {
            if ((*line)["event"] != "burst") continue;
            // The replies that were due and those really sent are logged apart; both must equal
            // the number of units, or some were dropped on the way out.
            report.Check((*line)["replies"] == c.units && (*line)["sent"] == c.units &&
                             (*line)["senders"] == c.senders,
                         "the burst's log line: " + line->dump());
            report.Check((*line)["perSecond"].get<long long>() > 0, "no rate: " + line->dump());
            // Leaves the function as soon as the burst line has been checked; the failure after
            // the loop is reached only when the log ends without one.
            return;
          }
          report.Check(false, "no burst line in the log: " + sim.Output());
        },
        &skipped);
    // Skipping returns from the whole test, so the remaining cases are not tried either; they
    // would need the same kind of namespace.
    if (skipped) GTEST_SKIP() << "no network namespace can be made: " << failures;
    EXPECT_EQ(failures, "");
  }
}

}  // namespace
}  // namespace tesk::sim::test
