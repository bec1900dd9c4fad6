// SPDX-License-Identifier: MIT

#include "protocol/listener.h"

#include <cstdio>
#include <utility>

#include "protocol/batch_receive.h"
#include "protocol/messages.h"
#include "protocol/screening.h"
#include "protocol/socket_calls.h"
#include "protocol/transport.h"
#include "protocol/unit_event.h"
#include "protocol/unit_port.h"

namespace {

// Without a wake-up descriptor the loop looks at the stop request this often.
constexpr int kStopCheckMs = 100;

}  // namespace

// ----------------------------------------------------------------------------
// CDiscoBroadcastThread
// ----------------------------------------------------------------------------

CDiscoBroadcastThread::CDiscoBroadcastThread(wxEvtHandler* destination, std::uint16_t port)
    : wxThread(wxTHREAD_JOINABLE), m_destination(destination), m_port(port) {}

CDiscoBroadcastThread::~CDiscoBroadcastThread() {
  // A joinable thread must not outlive its object, nor run on after the
  // members it reads are gone.
  Stop();
}

void CDiscoBroadcastThread::Stop() {
  m_stopping.store(true);
  m_waker.Wake();

  // Never created: there is no thread to join.
  if (GetId() == 0) return;

  // Created but never run: the thread waits for Run() before it enters
  // Entry. Let it go, so that it sees the stop request and ends at once.
  if (!IsAlive() && !m_entered.load()) Run();

  // Joins exactly once: a later Wait() returns at once with POSIX threads,
  // but reports an error on Windows, where the first closed the thread.
  if (m_joined) return;
  m_joined = true;
  Wait();
}

wxThread::ExitCode CDiscoBroadcastThread::Entry() {
  m_entered.store(true);
  if (m_stopping.load()) return 0;

  const tesk::UnitPort port = tesk::OpenUnitPort(m_port);
  m_grantedReceiveBuffer.store(port.grantedBuffer);
  if (port.error != tesk::PortError::kNone) {
    // Without a socket there is nothing to tell. Without the port the tool
    // runs on, but can hear no unit: the operator must be told.
    if (port.error != tesk::PortError::kNoSocket) {
      wxQueueEvent(m_destination, new wxCommandEvent(wxEVT_MENU, ID_UNIT_PORT_HELD));
    }
    return 0;
  }
  const int unitSocket = port.socket.Get();
  m_listening.store(true);

  // Only now that the port is bound can no early reply be missed.
  if (tesk::BroadcastDiscovery() != tesk::SendResult::kSent) {
    wxQueueEvent(m_destination, new wxCommandEvent(wxEVT_MENU, ID_DISCOVERY_NOT_SENT));
  }

  tesk::BatchReceiver receiver;
  receiver.CountDrops(unitSocket);
  std::uint32_t droppedTold = 0;
  const int waitLimit = m_waker.Valid() ? -1 : kStopCheckMs;
  while (!m_stopping.load()) {
    const tesk::WaitOutcome outcome = tesk::WaitForDatagram(unitSocket, &m_waker, waitLimit);
    // Broken descriptors: nothing more can arrive.
    if (outcome == tesk::WaitOutcome::kFailed || outcome == tesk::WaitOutcome::kWoken) break;
    if (outcome != tesk::WaitOutcome::kDatagramWaits) continue;

    // Everything waiting is taken before the next poll, a batch at a time.
    // Non-blocking: a datagram that poll saw can still be discarded by the
    // kernel (a bad checksum), and a blocking receive would then hold the
    // thread out of reach of Stop().
    while (!m_stopping.load()) {
      const int received = receiver.TakeWaiting(
          unitSocket, [&](const std::uint8_t* data, std::size_t length, std::uint32_t source) {
            tesk::Screened screened = tesk::Screen(data, length);
            if (screened.eventId == 0 || !screened.block) return;
            // The sender goes with the block: replies name no unit, and only
            // where one came from can tell a late reply from another unit.
            wxQueueEvent(m_destination,
                         new CUnitDataEvent(screened.eventId, std::move(screened.block), source));
          });
      if (received < 0) {
        std::printf("recvfrom failed with error %d\n", tesk::LastSocketError());
        std::fflush(stdout);
        break;
      }
      if (received < static_cast<int>(tesk::BatchReceiver::kBatch)) break;  // nothing more waiting
    }
    // Told once the burst is taken, after the answers that did arrive.
    const std::uint32_t dropped = receiver.Dropped().value_or(0);
    if (dropped > droppedTold) {
      droppedTold = dropped;
      auto* notice = new wxCommandEvent(wxEVT_MENU, ID_ANSWERS_DROPPED);
      notice->SetExtraLong(static_cast<long>(dropped));
      wxQueueEvent(m_destination, notice);
    }
  }
  return 0;
}
