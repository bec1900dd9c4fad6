// SPDX-License-Identifier: MIT

// teskctl's receive side as a run of events: a small fleet whose addresses
// the input chooses from a pool (so that units share an address, announce
// 0.0.0.0 or the broadcast, or stand alone), then status replies and zone
// tables from chosen sources, each arriving after a chosen number of
// questions (queued before the next question, in its window, or late),
// interleaved with status questions to chosen units and zone table
// questions to one. A session without a socket hands the datagrams to the
// real questions, and records which question window each was handed in.
//
// Checked after every question: a unit holds a status reply, and a zone
// question returns a table, only when that reply was handed in the window of
// the question put to that very unit (after its question, before the next
// question round), from the unit's own address or, for a unit reached by
// broadcast, from an address no unit holds as its own or shares; units that share an address
// are never asked and never take a reply; a unit not asked keeps what it
// held.

#include <cstring>
#include <optional>
#include <vector>

#include "ctl/queries.h"
#include "protocol/announce.h"
#include "protocol/messages.h"
#include "protocol/send_recorder.h"
#include "protocol/transport.h"
#include "tests/fuzz/fuzz_check.h"
#include "tools/unitwire/unit_blocks.h"

namespace {

using namespace tesk;
using ctl::Clock;
using ctl::FoundUnit;
using ctl::Received;

constexpr std::size_t kMaxUnits = 8;
constexpr std::size_t kMaxArrivals = 64;

// Addresses units announce and replies come from: two beyond what any unit
// can announce, so that strangers answer too.
const std::uint32_t kPool[] = {
    unitwire::Ip(10, 0, 0, 1), unitwire::Ip(10, 0, 0, 2),
    unitwire::Ip(10, 0, 0, 3), kAddressAny,
    kAddressBroadcast,         unitwire::Ip(10, 0, 0, 4),
    unitwire::Ip(10, 0, 0, 9), unitwire::Ip(10, 77, 0, 2),
};
constexpr std::size_t kAnnouncedPool = 6;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Empty() const { return m_at >= m_size; }
  std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

struct Arrival {
  std::size_t afterSends;
  Received datagram;
  // Filled when handed: the question round it was handed in, the sends by
  // then, and whether a drain (what was queued before a round) took it.
  bool handed = false;
  bool drained = false;
  std::size_t round = 0;
  std::size_t sendsThen = 0;
};

struct Question {
  std::size_t unit;
  std::size_t round;
};

class ScriptedSession : public ctl::Session {
 public:
  ScriptedSession(std::vector<Arrival>& arrivals, const std::vector<FoundUnit>& units)
      : m_arrivals(arrivals), m_units(units) {}

  void Receive(Clock::time_point, const Take& take) override {
    Record();
    Hand(take, false);
  }

  bool Drain(const Take& take) override {
    // With at most kMaxUnits units a round never drains in the middle, so
    // every drain is the one before a round's questions.
    Record();
    ++m_round;
    return Hand(take, true);
  }

  std::size_t Sends() const { return m_questions.size(); }
  const std::vector<Question>& Questions() const { return m_questions; }
  void Sync() { Record(); }

 private:
  // Names each datagram sent since the last look by the unit identifier it
  // carries back.
  void Record() {
    for (const RecordedSend& s : m_recorder.Take()) {
      FUZZ_CHECK(s.bytes.size() > header::kUnitIdOffset);
      std::optional<std::size_t> unit;
      for (std::size_t i = 0; i < m_units.size(); ++i) {
        if (std::memcmp(s.bytes.data() + header::kUnitIdOffset, m_units[i].announce.unitId.data(),
                        header::kUnitIdSize) == 0) {
          unit = i;
        }
      }
      FUZZ_CHECK(unit.has_value());
      m_questions.push_back({*unit, m_round});
    }
  }

  bool Hand(const Take& take, bool drained) {
    for (Arrival& a : m_arrivals) {
      if (a.handed || a.afterSends > m_questions.size()) continue;
      a.handed = true;
      a.drained = drained;
      a.round = m_round;
      a.sendsThen = m_questions.size();
      if (take(a.datagram)) return true;
    }
    return false;
  }

  SendRecorder m_recorder;
  std::vector<Arrival>& m_arrivals;
  const std::vector<FoundUnit>& m_units;
  std::vector<Question> m_questions;
  std::size_t m_round = 0;
};

bool ReachedByBroadcast(std::uint32_t a) { return a == kAddressAny || a == kAddressBroadcast; }

// Whether arrival `a` may answer the question put to unit `u` last.
bool Answers(const std::vector<FoundUnit>& units, const std::vector<bool>& shared,
             const ScriptedSession& session, const Arrival& a, std::size_t u) {
  if (!a.handed || a.drained || shared[u]) return false;
  const std::uint32_t own = units[u].announce.address;
  if (ReachedByBroadcast(own)) {
    // Units reached by broadcast are told apart by their rounds; an
    // address some unit holds, alone or with others, by its source.
    for (const FoundUnit& other : units) {
      const std::uint32_t held = other.announce.address;
      if (!ReachedByBroadcast(held) && held == a.datagram.source) return false;
    }
  } else if (a.datagram.source != own) {
    return false;
  }
  // The last question to the unit was in the round the reply was handed
  // in, and before it was handed.
  const std::vector<Question>& q = session.Questions();
  for (std::size_t n = q.size(); n-- > 0;) {
    if (q[n].unit != u) continue;
    return q[n].round == a.round && n < a.sendsThen;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::size_t count = in.Byte() % kMaxUnits + 1;
  std::vector<FoundUnit> units;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t b = in.Byte();
    unitwire::AnnounceFields f;
    f.hostName = "u" + std::to_string(i);
    f.mac = {0x00, 0x1A, 0x2B, 0x00, 0x00, static_cast<std::uint8_t>(i + 1)};
    f.unitId[0] = static_cast<std::uint8_t>(i + 1);
    f.address = kPool[(b & 0x0F) % kAnnouncedPool];
    f.deviceType = 0x00010005;
    f.softwareVersion = (b & 0x10) != 0 ? 0x0254 : 0x0240;
    const unitwire::Bytes block = unitwire::AnnounceBytes(f);
    auto unit = ctl::UnitFromAnnounce(ctl::Bytes(block.begin(), block.end()), f.address);
    FUZZ_CHECK(unit.has_value());
    units.push_back(std::move(*unit));
  }
  const std::vector<bool> shared = ctl::AddressShared(units);

  std::vector<Arrival> arrivals;
  arrivals.reserve(kMaxArrivals);
  ScriptedSession session(arrivals, units);
  ctl::Progress progress(false);
  // Each status reply names itself by its first server, each table by its
  // first zone, so that what a unit holds leads back to one arrival.

  while (!in.Empty()) {
    const std::uint8_t op = in.Byte();
    const std::size_t delay = (op >> 2) & 3;
    switch (op & 3) {
      case 0:
      case 1: {
        const std::uint8_t b = in.Byte();
        if (arrivals.size() >= kMaxArrivals) break;
        session.Sync();
        Arrival a;
        a.afterSends = session.Sends() + delay;
        a.datagram.source = kPool[b % (sizeof kPool / sizeof kPool[0])];
        const std::size_t id = arrivals.size();
        if ((op & 3) == 0) {
          unitwire::StatusFields s;
          s.servers[0].enabled = 1;
          s.servers[0].address = static_cast<std::uint32_t>(id + 1);
          a.datagram.type = MSG_STATUS;
          a.datagram.block = unitwire::StatusBytes(s);
        } else {
          unitwire::ZoneTableFields t;
          t.longForm = (b & 0x80) != 0;
          t.zones.resize(1);
          t.zones[0].location = static_cast<std::uint8_t>(id);
          a.datagram.type = t.longForm ? MSG_ZONE_TABLE_LONG : MSG_ZONE_TABLE;
          a.datagram.block = unitwire::ZoneTableBytes(t);
        }
        arrivals.push_back(std::move(a));
        break;
      }
      case 2: {
        const std::uint8_t mask = in.Byte();
        std::vector<std::size_t> asked;
        for (std::size_t i = 0; i < count; ++i) {
          if ((mask >> i) & 1) {
            asked.push_back(i);
            units[i].status.reset();
            units[i].statusBlock.clear();
          }
        }
        const std::vector<FoundUnit> before = units;
        session.Sync();
        const std::size_t questionsBefore = session.Sends();
        ctl::AskStatus(session, units, asked, std::chrono::milliseconds(1000), progress);
        session.Sync();
        for (std::size_t n = questionsBefore; n < session.Sends(); ++n) {
          FUZZ_CHECK(!shared[session.Questions()[n].unit]);
        }
        for (std::size_t i = 0; i < count; ++i) {
          if (((mask >> i) & 1) == 0) {
            FUZZ_CHECK(units[i].statusBlock == before[i].statusBlock);
            continue;
          }
          if (!units[i].status) continue;
          const std::size_t id = units[i].status->servers[0].address - 1;
          FUZZ_CHECK(id < arrivals.size());
          FUZZ_CHECK(arrivals[id].datagram.type == MSG_STATUS);
          FUZZ_CHECK(Answers(units, shared, session, arrivals[id], i));
        }
        break;
      }
      case 3: {
        const std::size_t i = in.Byte() % count;
        session.Sync();
        const std::size_t questionsBefore = session.Sends();
        const std::optional<ctl::Bytes> table =
            ctl::AskZoneTable(session, units, i, std::chrono::milliseconds(1000));
        session.Sync();
        if (shared[i]) {
          FUZZ_CHECK(!table);
          FUZZ_CHECK(session.Sends() == questionsBefore);
          break;
        }
        FUZZ_CHECK(session.Sends() == questionsBefore + 1);
        if (!table) break;
        const std::uint16_t form = UsesLongZoneForm(units[i].announce.softwareVersion)
                                       ? MSG_ZONE_TABLE_LONG
                                       : MSG_ZONE_TABLE;
        bool traced = false;
        for (const Arrival& a : arrivals) {
          if (a.datagram.type == form && a.datagram.block == *table &&
              Answers(units, shared, session, a, i)) {
            traced = true;
          }
        }
        FUZZ_CHECK(traced);
        break;
      }
    }
  }
  return 0;
}
