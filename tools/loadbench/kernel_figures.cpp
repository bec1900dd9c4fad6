// SPDX-License-Identifier: MIT

#include "tools/loadbench/kernel_figures.h"

#include <time.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tesk::bench {

long ResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // The conversion skips the padding after the label and stops at the unit, so "VmRSS:   5120
    // kB" gives 5120.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

long ReceiveBufferErrors() {
  // Two lines start with "Udp:": the field names, then their values.
  std::ifstream snmp("/proc/net/snmp");
  std::string names, values;
  while (std::getline(snmp, names)) {
    if (names.rfind("Udp:", 0) != 0) continue;
    if (!std::getline(snmp, values)) break;
    std::istringstream n(names), v(values);
    std::string name, value;
    // Names and values pair up by position; both lines begin with the "Udp:" label, so reading it
    // from each keeps them in step.
    while (n >> name && v >> value) {
      if (name == "RcvbufErrors") return std::stol(value);
    }
    break;
  }
  return -1;
}

long long MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  // Whole seconds are scaled before the remainder is added: 2 s and 5 ns give 2000000005.
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace tesk::bench
