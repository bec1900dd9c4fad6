// SPDX-License-Identifier: MIT

#include "tests/ctl/fake_session.h"

#include <thread>
#include <utility>

namespace tesk::test {

FakeSession::FakeSession(std::vector<Arrival> script, bool silenceTakesTime)
    : m_script(std::move(script)),
      m_handed(m_script.size(), false),
      m_silenceTakesTime(silenceTakesTime) {}

void FakeSession::Receive(ctl::Clock::time_point deadline, const Take& take) {
  if (Hand(take)) return;
  if (m_silenceTakesTime) std::this_thread::sleep_until(deadline);
}

bool FakeSession::Drain(const Take& take) { return Hand(take); }

bool FakeSession::Hand(const Take& take) {
  const std::size_t sent = m_recorder.All().size();
  for (std::size_t i = 0; i < m_script.size(); ++i) {
    if (m_handed[i] || m_script[i].afterQuestions > sent) continue;
    m_handed[i] = true;
    if (take(m_script[i].datagram)) return true;
  }
  return false;
}

}  // namespace tesk::test
