// SPDX-License-Identifier: MIT

#include "tests/ctl/fake_session.h"

#include <thread>
#include <utility>

namespace tesk::test {

// Plays a script of datagrams to code that expects a live session. Receive and Drain both go
// through Hand, which offers what is due by the number of sends in m_recorder, so sending is what
// moves the script on.
FakeSession::FakeSession(std::vector<Arrival> script, bool silenceTakesTime)
    : m_script(std::move(script)),
      m_handed(m_script.size(), false),
      m_silenceTakesTime(silenceTakesTime) {}

void FakeSession::Receive(ctl::Clock::time_point deadline, const Take& take) {
  if (Hand(take)) return;
  // Also reached when datagrams were handed but take wanted none of them.
  if (m_silenceTakesTime) std::this_thread::sleep_until(deadline);
}

bool FakeSession::Drain(const Take& take) { return Hand(take); }

void FakeSession::DropsAfter(std::size_t questions, std::uint32_t total) {
  m_drops.emplace_back(questions, total);
}

std::optional<std::uint32_t> FakeSession::Dropped() const {
  if (m_drops.empty()) return std::nullopt;
  const std::size_t sent = m_recorder.All().size();
  std::uint32_t total = 0;
  for (const auto& [questions, count] : m_drops) {
    // Totals count from the opening, so the largest one reached stands.
    if (questions <= sent && count > total) total = count;
  }
  return total;
}

bool FakeSession::Hand(const Take& take) {
  const std::size_t sent = m_recorder.All().size();
  for (std::size_t i = 0; i < m_script.size(); ++i) {
    if (m_handed[i] || m_script[i].afterQuestions > sent) continue;
    // Marked before take runs, so a datagram it turns down is not offered again.
    m_handed[i] = true;
    if (take(m_script[i].datagram)) return true;
  }
  return false;
}

}  // namespace tesk::test
