// SPDX-License-Identifier: MIT

// bare_receive: the floor for a burst of announces, with no window at all.
//
//   tesk_bare_receive --expect N [--rounds R] [--settle-ms S] [--deadline-ms D]
//
// Binds the unit port as the listener does, with the same receive buffer
// request, and for each round broadcasts the same discovery through the
// same send routine, then counts announces (by type and size alone: nothing
// is decoded or kept) until the Nth. Whatever Tesk does beyond this, from
// screening to the row on screen, is its own cost. One JSON line per round:
// announces counted, milliseconds from the send to the first and to the Nth
// (the rate the burst arrived at lies between them). Each round
// waits for quiet before the next, so that no late answer is counted twice.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "protocol/messages.h"
#include "protocol/transport.h"
#include "protocol/unit_port.h"
#include "tools/perfbench/unit_port.h"

namespace {

using Clock = std::chrono::steady_clock;

// A round is over once nothing has arrived for this long after the Nth.
constexpr int kQuietMs = 200;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Options {
  long expected = 0;
  long rounds = 5;
  long settleMs = 2000;
  long deadlineMs = 60000;
};

long Number(const char* option, const char* text) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0) {
    std::fprintf(stderr, "tesk_bare_receive: %s needs a number, not \"%s\"\n", option, text);
    std::exit(2);
  }
  return v;
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: tesk_bare_receive --expect N [--rounds R] [--settle-ms S] "
               "[--deadline-ms D]\n");
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; i += 2) {
    const std::string a = argv[i];
    long* target = a == "--expect"        ? &o.expected
                   : a == "--rounds"      ? &o.rounds
                   : a == "--settle-ms"   ? &o.settleMs
                   : a == "--deadline-ms" ? &o.deadlineMs
                                          : nullptr;
    if (!target || i + 1 >= argc) Usage();
    *target = Number(argv[i], argv[i + 1]);
  }
  if (o.expected <= 0) Usage();
  return o;
}

// Discards whatever is queued, so that a round counts only its own answers.
void Drain(int fd, std::uint8_t* buffer, std::size_t size) {
  while (::recv(fd, buffer, size, MSG_DONTWAIT) >= 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  const tesk::UnitPort port = tesk::OpenUnitPort();
  if (port.error != tesk::PortError::kNone) {
    std::fprintf(stderr, "tesk_bare_receive: %s: %s\n", port.failedCall,
                 std::strerror(port.errorNumber));
    return 1;
  }
  const int fd = port.socket.Get();
  const int granted = port.grantedBuffer;

  std::uint8_t buffer[tesk::kReceiveBufferSize];
  int code = 0;
  for (long round = 0; round < o.rounds; ++round) {
    Drain(fd, buffer, sizeof buffer);
    long counted = 0;
    long extra = 0;  // announces after the Nth: repeats, or another fleet
    const auto start = Clock::now();
    auto last = start;
    auto nth = start;
    auto first = start;
    tesk::SendDiscovery();
    for (;;) {
      const auto now = Clock::now();
      const double sinceLast = Ms(now - last);
      const double limit = counted >= o.expected ? kQuietMs : o.settleMs;
      if (sinceLast >= limit || Ms(now - start) >= o.deadlineMs) break;
      pollfd p{fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(limit - sinceLast) + 1);
      if (ready < 0 && errno != EINTR) break;
      for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0) break;
        if (!tesk::bench::IsAnnounce(buffer, n)) continue;
        last = Clock::now();
        if (counted == 0 && extra == 0) first = last;
        if (counted < o.expected) {
          if (++counted == o.expected) nth = last;
        } else {
          ++extra;
        }
      }
    }
    std::printf(
        "{\"round\":%ld,\"expected\":%ld,\"counted\":%ld,\"extra\":%ld,\"firstMs\":%.3f,"
        "\"lastMs\":%.1f,\"nthMs\":%.3f,\"grantedReceiveBuffer\":%d}\n",
        round, o.expected, counted, extra, counted > 0 ? Ms(first - start) : -1.0,
        counted == o.expected ? Ms(nth - start) : -1.0,
        counted == o.expected ? Ms(nth - start) : -1.0, granted);
    std::fflush(stdout);
    if (counted != o.expected) code = 1;
  }
  return code;
}
