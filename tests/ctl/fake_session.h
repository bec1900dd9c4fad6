// SPDX-License-Identifier: MIT

// A session without a socket: datagrams arrive as a script says, each once a
// given number of questions has been sent, so that a test decides what is
// queued before a question, what answers it and what comes late.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ctl/session.h"
#include "protocol/send_recorder.h"

namespace tesk::test {

struct Arrival {
  std::size_t afterQuestions;  // arrives once this many datagrams were sent
  ctl::Received datagram;
};

class FakeSession : public ctl::Session {
 public:
  // With `silenceTakesTime`, a receive that has nothing to hand waits out
  // its deadline, as a socket on a silent network does; otherwise it
  // returns at once, since nothing more arrives until something is sent.
  explicit FakeSession(std::vector<Arrival> script, bool silenceTakesTime = false);

  // Hands what has arrived and not been handed.
  void Receive(ctl::Clock::time_point deadline, const Take& take) override;
  bool Drain(const Take& take) override;

  // What was sent while the session lived, in order.
  std::vector<RecordedSend> Sent() const { return m_recorder.All(); }

  // Once `questions` datagrams have been sent, the system is said to have
  // dropped `total` datagrams on the port since it opened. Without any such
  // word the session cannot tell, as a socket without the count cannot.
  void DropsAfter(std::size_t questions, std::uint32_t total);
  std::optional<std::uint32_t> Dropped() const override;

 private:
  bool Hand(const Take& take);

  SendRecorder m_recorder;
  std::vector<Arrival> m_script;
  std::vector<bool> m_handed;
  bool m_silenceTakesTime;
  std::vector<std::pair<std::size_t, std::uint32_t>> m_drops;
};

}  // namespace tesk::test
