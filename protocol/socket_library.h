// SPDX-License-Identifier: MIT

// The socket layer's life for the whole run.
//
// Windows needs its socket library started before the first socket and
// stopped after the last; BSD sockets need neither. Tesk and teskctl call
// both on every platform so that the life cycle stays visible in one place.
#pragma once

namespace tesk {

// Starts the socket library for the whole run. False when it cannot be
// started, or when it grants a version other than the one the transport is
// written for (then it has been stopped again). Always true on BSD sockets.
bool StartSocketLibrary();

// Stops what StartSocketLibrary() started. Nothing to do on BSD sockets.
void StopSocketLibrary();

// The socket library started for as long as this lives.
class SocketLibraryInUse {
 public:
  SocketLibraryInUse() : m_started(StartSocketLibrary()) {}
  ~SocketLibraryInUse() {
    if (m_started) StopSocketLibrary();
  }
  SocketLibraryInUse(const SocketLibraryInUse&) = delete;
  SocketLibraryInUse& operator=(const SocketLibraryInUse&) = delete;
  bool Started() const { return m_started; }

 private:
  bool m_started;
};

}  // namespace tesk
