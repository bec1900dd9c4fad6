// SPDX-License-Identifier: MIT

// The one recording send seam: while a recorder lives, every datagram a send
// routine hands to the transport's primitive is kept, in order, and none
// reaches a socket. teskctl's dry run shows what it would send through it,
// and every test that looks at what was sent records through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "protocol/interfaces.h"
#include "protocol/transport.h"

namespace tesk {

// One datagram as a send routine handed it to the primitive.
struct RecordedSend {
  std::uint32_t address = 0;  // destination, network order as held
  std::uint16_t port = 0;     // host order
  bool broadcast = false;     // whether broadcast permission would be set
  std::vector<std::uint8_t> bytes;
  unsigned interfaceIndex = 0;  // 0: left to the routing table
  bool hasData = true;          // false: the routine passed no data at all
};

class SendRecorder {
 public:
  // The machine's interfaces to show the routines while recording.
  enum class Interfaces {
    kHidden,     // none: a broadcast is one datagram however many the machine has
    kUntouched,  // whatever lister is in place (a test may install its own)
  };

  explicit SendRecorder(Interfaces interfaces = Interfaces::kHidden);
  ~SendRecorder();
  SendRecorder(const SendRecorder&) = delete;
  SendRecorder& operator=(const SendRecorder&) = delete;

  // Copies, taken under a lock: another thread (the listener) may send.
  std::vector<RecordedSend> All() const;
  std::vector<RecordedSend> Take();  // returns and forgets what was recorded
  void Clear();

  // What the primitive answers for each datagram, once it is recorded, with
  // its place among those recorded since the last Take or Clear; kSent
  // unless set. Called under the recorders' lock, in the order of sending:
  // it must not send.
  using Answer = std::function<SendResult(const RecordedSend& sent, std::size_t turn)>;
  void SetAnswer(Answer answer);

 private:
  struct State;
  static SendResult Record(const Datagram& datagram);

  std::unique_ptr<State> m_state;
  SendRecorder* m_previous = nullptr;
  ScopedSendPrimitive m_primitive;
  std::unique_ptr<ScopedInterfaceLister> m_interfaces;
};

}  // namespace tesk
