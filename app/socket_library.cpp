// SPDX-License-Identifier: MIT

#include "app/socket_library.h"

#ifdef _WIN32
#include <winsock2.h>
#endif

namespace tesk {

#ifdef _WIN32

namespace {
// Starts and stops Winsock 2.2 on Windows; elsewhere both calls do nothing and the start succeeds.
constexpr BYTE kMajorVersion = 2;
constexpr BYTE kMinorVersion = 2;
}  // namespace

bool StartSocketLibrary() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(kMajorVersion, kMinorVersion), &data) != 0) return false;
  // WSAStartup can succeed with a lower version than asked for. That success still counts as a
  // start, so it is undone here before reporting failure.
  if (LOBYTE(data.wVersion) != kMajorVersion || HIBYTE(data.wVersion) != kMinorVersion) {
    WSACleanup();
    return false;
  }
  return true;
}

void StopSocketLibrary() { WSACleanup(); }

#else

bool StartSocketLibrary() { return true; }

void StopSocketLibrary() {}

#endif

}  // namespace tesk
