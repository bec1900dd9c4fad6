// SPDX-License-Identifier: MIT

// stock_cap: a stock system's cap on receive buffer requests, for the
// benchmark's own processes alone (loaded with LD_PRELOAD).
//
// The system grants a socket at most net.core.rmem_max of what it asks for
// (and doubles that for its own bookkeeping). A network namespace reads the
// machine's value and may not write it, and the benchmark never changes the
// machine's: instead each SO_RCVBUF request of a process started with this
// library is cut to the cap a stock Debian system has, so that the system
// grants exactly what it grants there. TESK_STOCK_RMEM_MAX gives another
// cap in bytes. SO_RCVBUFFORCE, which no cap limits, passes as it is.
#include <dlfcn.h>
#include <sys/socket.h>

#include <cstdlib>

namespace {

constexpr int kStockRmemMax = 212992;

int Cap() {
  const char* text = std::getenv("TESK_STOCK_RMEM_MAX");
  if (text == nullptr || *text == '\0') return kStockRmemMax;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && v > 0 && v < (1L << 30) ? static_cast<int>(v)
                                                                : kStockRmemMax;
}

using SetSockOpt = int (*)(int, int, int, const void*, socklen_t);

}  // namespace

extern "C" int setsockopt(int fd, int level, int name, const void* value, socklen_t length) {
  static const auto real = reinterpret_cast<SetSockOpt>(dlsym(RTLD_NEXT, "setsockopt"));
  static const int cap = Cap();
  if (level == SOL_SOCKET && name == SO_RCVBUF && value != nullptr &&
      length >= static_cast<socklen_t>(sizeof(int))) {
    const int asked = *static_cast<const int*>(value);
    if (asked > cap) return real(fd, level, name, &cap, sizeof cap);
  }
  return real(fd, level, name, value, length);
}
