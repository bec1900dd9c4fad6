// SPDX-License-Identifier: MIT

#include <winsock2.h>

#include "protocol/socket_library.h"

namespace tesk {
namespace {

// The transport is written for this version and no other.
constexpr BYTE kMajorVersion = 2;
constexpr BYTE kMinorVersion = 2;

}  // namespace

bool StartSocketLibrary() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(kMajorVersion, kMinorVersion), &data) != 0) return false;
  if (LOBYTE(data.wVersion) != kMajorVersion || HIBYTE(data.wVersion) != kMinorVersion) {
    WSACleanup();
    return false;
  }
  return true;
}

void StopSocketLibrary() { WSACleanup(); }

}  // namespace tesk
