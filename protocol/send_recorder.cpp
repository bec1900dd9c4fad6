// SPDX-License-Identifier: MIT

#include "protocol/send_recorder.h"

#include <mutex>

namespace tesk {

struct SendRecorder::State {
  std::vector<RecordedSend> sent;
  Answer answer;
};

namespace {

// The primitive is a plain function, so the recorder it fills is found
// here: the innermost living one. One lock guards the choice and every
// recorder's records, so that a send from another thread never reaches a
// recorder that is going.
std::mutex g_mutex;
SendRecorder* g_active = nullptr;

std::vector<InterfaceEntry> NoInterfaces() { return {}; }

}  // namespace

SendRecorder::SendRecorder(Interfaces interfaces)
    : m_state(std::make_unique<State>()), m_primitive(&SendRecorder::Record) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    m_previous = g_active;
    g_active = this;
  }
  if (interfaces == Interfaces::kHidden) {
    m_interfaces = std::make_unique<ScopedInterfaceLister>(&NoInterfaces);
  }
}

SendRecorder::~SendRecorder() {
  m_interfaces.reset();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_active = m_previous;
}

SendResult SendRecorder::Record(const Datagram& d) {
  RecordedSend s;
  s.address = d.address;
  s.port = d.port;
  s.broadcast = d.broadcast;
  s.interfaceIndex = d.interfaceIndex;
  s.hasData = d.data != nullptr;
  if (d.data) s.bytes.assign(d.data, d.data + d.length);
  std::lock_guard<std::mutex> lock(g_mutex);
  // Only between a recorder's going and its primitive's: nothing records.
  if (g_active == nullptr) return SendResult::kSent;
  State& state = *g_active->m_state;
  state.sent.push_back(std::move(s));
  return state.answer ? state.answer(state.sent.back(), state.sent.size() - 1) : SendResult::kSent;
}

std::vector<RecordedSend> SendRecorder::All() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  return m_state->sent;
}

std::vector<RecordedSend> SendRecorder::Take() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<RecordedSend> out;
  out.swap(m_state->sent);
  return out;
}

void SendRecorder::Clear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  m_state->sent.clear();
}

void SendRecorder::SetAnswer(Answer answer) {
  std::lock_guard<std::mutex> lock(g_mutex);
  m_state->answer = std::move(answer);
}

}  // namespace tesk
