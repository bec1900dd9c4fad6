// SPDX-License-Identifier: MIT

// unitsim: plays a fleet of clock units on the unit port.
//
//   unitsim --fleet FILE [options]         the units of a fleet file
//   unitsim --count N [load options]       N generated units, for load runs
//   unitsim --check --fleet FILE           reads the fleet file and exits
//   unitsim --send-junk N --to ADDR        sends datagrams no tool may accept
//
// Run it where the units live (scripts/netns.sh makes such a place): it binds
// the unit port on every unit address and on the wildcard address.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tools/unitsim/fleet.h"
#include "tools/unitsim/junk.h"
#include "tools/unitsim/simulator.h"

namespace {

using tesk::sim::GeneratedFleet;
using tesk::sim::SimulatorOptions;
using tesk::sim::SimUnit;

constexpr int kUsageError = 2;
constexpr int kFleetError = 3;
constexpr int kNetworkError = 4;
constexpr std::size_t kMaxGenerated = 60000;
constexpr std::size_t kMaxBurstSenders = 64;

const char kUsage[] =
    "usage: unitsim (--fleet FILE | --count N) [options]\n"
    "       unitsim --check --fleet FILE\n"
    "       unitsim --send-junk N --to ADDRESS [--port P] [--seed S]\n"
    "\n"
    "  --fleet FILE             the units, from a JSON fleet file\n"
    "  --count N                N generated units on consecutive addresses\n"
    "  --first-address A        first generated address (default 10.77.1.1)\n"
    "  --delay-ms D             every generated unit answers after D ms (default 0)\n"
    "  --spread-ms S            plus a random 0..S ms each (default 0: all at once)\n"
    "  --seed S                 seed of the spread and of the junk (default 1)\n"
    "  --port P                 the unit port (default 11110; 0: any free port)\n"
    "  --reply-port P           where replies go on the sender (default: the unit port)\n"
    "  --broadcast-alias A      treat datagrams to A as broadcasts (repeatable)\n"
    "  --log FILE               write the JSON log lines there (default: standard output)\n"
    "  --lifetime-s S           stop by itself after S seconds (default: never)\n"
    "  --control FILE           on SIGUSR1, apply FILE's lines: lock MAC, unlock MAC\n"
    "  --burst                  replies due together leave many per system call, each\n"
    "                           from its unit's address, as fast as the link takes them\n"
    "  --burst-senders N        threads that send a burst side by side (default 1)\n";

struct Options {
  std::string fleetPath;
  std::optional<std::size_t> count;
  GeneratedFleet generated;
  SimulatorOptions sim;
  std::string logPath;
  bool check = false;
  std::optional<std::size_t> junkCount;
  std::optional<std::uint32_t> junkTo;
};

[[noreturn]] void Usage(const std::string& complaint) {
  std::fprintf(stderr, "unitsim: %s\n\n%s", complaint.c_str(), kUsage);
  std::exit(kUsageError);
}

unsigned long Number(const char* option, const char* text, unsigned long max) {
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || v > max) {
    Usage(std::string(option) + " needs a number from 0 to " + std::to_string(max) + ", not \"" +
          text + "\"");
  }
  return v;
}

std::uint32_t AddressArgument(const char* option, const char* text) {
  in_addr a{};
  if (inet_pton(AF_INET, text, &a) != 1) {
    Usage(std::string(option) + " needs an IPv4 address, not \"" + text + "\"");
  }
  return a.s_addr;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (arg == "--check") {
      o.check = true;
      continue;
    }
    if (arg == "--burst") {
      o.sim.burst = true;
      continue;
    }
    static const char* const kValued[] = {
        "--fleet", "--count",      "--first-address",   "--delay-ms", "--spread-ms",  "--seed",
        "--port",  "--reply-port", "--broadcast-alias", "--log",      "--lifetime-s", "--send-junk",
        "--to",    "--control",    "--burst-senders"};
    if (std::find(std::begin(kValued), std::end(kValued), arg) == std::end(kValued)) {
      Usage("unknown option " + arg);
    }
    if (i + 1 >= argc) Usage(arg + " needs a value");
    const char* value = argv[++i];
    if (arg == "--fleet") {
      o.fleetPath = value;
    } else if (arg == "--burst-senders") {
      o.sim.burstSenders = Number("--burst-senders", value, kMaxBurstSenders);
      if (o.sim.burstSenders == 0) Usage("--burst-senders needs at least 1");
    } else if (arg == "--count") {
      o.count = Number("--count", value, kMaxGenerated);
    } else if (arg == "--first-address") {
      o.generated.firstAddress = AddressArgument("--first-address", value);
    } else if (arg == "--delay-ms") {
      o.generated.delayMs = static_cast<int>(Number("--delay-ms", value, 60000));
    } else if (arg == "--spread-ms") {
      o.generated.spreadMs = static_cast<int>(Number("--spread-ms", value, 60000));
    } else if (arg == "--seed") {
      o.generated.seed = static_cast<std::uint32_t>(Number("--seed", value, 0xFFFFFFFFul));
    } else if (arg == "--port") {
      o.sim.port = static_cast<std::uint16_t>(Number("--port", value, 65535));
    } else if (arg == "--reply-port") {
      o.sim.replyPort = static_cast<std::uint16_t>(Number("--reply-port", value, 65535));
    } else if (arg == "--control") {
      o.sim.controlFile = value;
    } else if (arg == "--broadcast-alias") {
      o.sim.broadcastAliases.push_back(AddressArgument("--broadcast-alias", value));
    } else if (arg == "--log") {
      o.logPath = value;
    } else if (arg == "--lifetime-s") {
      o.sim.lifetimeSeconds = static_cast<int>(Number("--lifetime-s", value, 86400));
    } else if (arg == "--send-junk") {
      o.junkCount = Number("--send-junk", value, 100000);
    } else if (arg == "--to") {
      o.junkTo = AddressArgument("--to", value);
    }
  }
  return o;
}

int SendJunk(const Options& o) {
  if (!o.junkTo) Usage("--send-junk needs --to ADDRESS");
  const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (fd < 0) {
    std::fprintf(stderr, "unitsim: cannot create a socket: %s\n", std::strerror(errno));
    return kNetworkError;
  }
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(o.sim.port);
  to.sin_addr.s_addr = *o.junkTo;
  std::size_t sent = 0;
  std::size_t failed = 0;
  for (const auto& d : tesk::sim::JunkDatagrams(*o.junkCount, o.generated.seed)) {
    const ssize_t n =
        ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ++(n == static_cast<ssize_t>(d.size()) ? sent : failed);
  }
  ::close(fd);
  std::printf("{\"event\":\"junk-sent\",\"sent\":%zu,\"failed\":%zu}\n", sent, failed);
  return failed == 0 ? 0 : kNetworkError;
}

}  // namespace

int main(int argc, char** argv) {
  Options o = Parse(argc, argv);
  if (o.junkCount) return SendJunk(o);
  if (o.fleetPath.empty() == !o.count.has_value()) Usage("give either --fleet FILE or --count N");

  std::string error;
  std::optional<std::vector<SimUnit>> units;
  if (o.count) {
    o.generated.count = *o.count;
    units = tesk::sim::GenerateFleet(o.generated, &error);
  } else {
    units = tesk::sim::LoadFleet(o.fleetPath, &error);
  }
  if (!units) {
    std::fprintf(stderr, "unitsim: %s\n", error.c_str());
    return kFleetError;
  }
  if (o.check) {
    std::printf("%s: %zu units\n", o.fleetPath.c_str(), units->size());
    return 0;
  }

  std::FILE* log = stdout;
  if (!o.logPath.empty()) {
    log = std::fopen(o.logPath.c_str(), "a");
    if (log == nullptr) {
      std::fprintf(stderr, "unitsim: cannot write %s: %s\n", o.logPath.c_str(),
                   std::strerror(errno));
      return kUsageError;
    }
  }
  o.sim.log = log;
  int code = 0;
  {
    tesk::sim::Simulator simulator(std::move(*units), o.sim);
    if (!simulator.Open(&error)) {
      std::fprintf(stderr, "unitsim: %s\n", error.c_str());
      code = kNetworkError;
    } else {
      code = simulator.Run();
    }
  }
  if (log != stdout) std::fclose(log);
  return code;
}
