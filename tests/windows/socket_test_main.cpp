// SPDX-License-Identifier: MIT

// The main of the suites that use sockets on Windows: a process must start
// Windows Sockets before its first socket call, as the program itself does.
#include <gtest/gtest.h>

#include <cstdio>

#include "protocol/socket_library.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!tesk::StartSocketLibrary()) {
    std::fprintf(stderr, "Windows Sockets 2.2 could not be started\n");
    return 1;
  }
  const int failed = RUN_ALL_TESTS();
  tesk::StopSocketLibrary();
  return failed;
}
