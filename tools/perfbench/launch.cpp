// SPDX-License-Identifier: MIT

// launch: starts a program and times it from outside.
//
//   tesk_launch [--window] [--discovery-on IFACE] [--timeout-ms T] -- PROGRAM [ARGS...]
//
// Start-up: with --window and/or --discovery-on, the program is ready once
// everything asked for has been seen: a top-level window mapped (there is no
// window manager on the benchmark's X server, so the root window itself
// hears of the map through SubstructureNotify) and a discovery request
// leaving through IFACE (seen on a packet socket, as it goes out on the
// wire). One JSON line then gives the times from just before the fork; the
// program is ended (SIGTERM, by its PID) and waited for.
//
// Exit: without either, the program's standard output is passed through;
// when a line of it carries "closeRequestedNs":T (CLOCK_MONOTONIC), a last
// JSON line gives the time from T to the program's end.
//
// Either way the program is ended after --timeout-ms (default 60000), and
// the exit code is the program's, or 1 when it never got ready.
#include <X11/Xlib.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/messages.h"

namespace {

constexpr char kCloseKey[] = "\"closeRequestedNs\":";

long long NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double MsBetween(long long from, long long to) { return (to - from) / 1e6; }

struct Options {
  bool window = false;
  std::string discoveryInterface;
  long timeoutMs = 60000;
  std::vector<char*> command;  // null-terminated for execvp
};

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: tesk_launch [--window] [--discovery-on IFACE] [--timeout-ms T] -- "
               "PROGRAM [ARGS...]\n");
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--window") {
      o.window = true;
    } else if (a == "--discovery-on" && i + 1 < argc) {
      o.discoveryInterface = argv[++i];
    } else if (a == "--timeout-ms" && i + 1 < argc) {
      o.timeoutMs = std::strtol(argv[++i], nullptr, 10);
    } else {
      Usage();
    }
  }
  if (i >= argc || o.timeoutMs <= 0) Usage();
  o.command.assign(argv + i, argv + argc);
  o.command.push_back(nullptr);
  return o;
}

// A packet socket that sees every packet crossing the interface, in both
// directions (one bound to a single protocol hears only incoming ones); -1
// with a message when it cannot be had.
int OpenPacketSocket(const std::string& name) {
  const unsigned index = if_nametoindex(name.c_str());
  if (index == 0) {
    std::fprintf(stderr, "tesk_launch: no interface %s here\n", name.c_str());
    return -1;
  }
  const int fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, htons(ETH_P_ALL));
  if (fd < 0) {
    std::perror("tesk_launch: packet socket");
    return -1;
  }
  sockaddr_ll at{};
  at.sll_family = AF_PACKET;
  at.sll_protocol = htons(ETH_P_ALL);
  at.sll_ifindex = static_cast<int>(index);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
    std::perror("tesk_launch: binding the packet socket");
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether a packet read from the packet socket is a discovery request on
// its way out: IPv4, UDP to the unit port, the discovery's type, and not a
// later fragment.
bool IsOutgoingDiscovery(const std::uint8_t* packet, ssize_t length, const sockaddr_ll& from) {
  if (from.sll_pkttype != PACKET_OUTGOING || from.sll_protocol != htons(ETH_P_IP) ||
      length < static_cast<ssize_t>(sizeof(iphdr))) {
    return false;
  }
  iphdr ip;
  std::memcpy(&ip, packet, sizeof ip);
  const std::size_t headerLength = 4u * ip.ihl;
  if (ip.version != 4 || ip.protocol != IPPROTO_UDP || (ntohs(ip.frag_off) & IP_OFFMASK) != 0 ||
      length < static_cast<ssize_t>(headerLength + sizeof(udphdr) + 2)) {
    return false;
  }
  udphdr udp;
  std::memcpy(&udp, packet + headerLength, sizeof udp);
  const std::uint8_t* payload = packet + headerLength + sizeof udp;
  return ntohs(udp.dest) == tesk::kUnitPort && tesk::ReadU16(payload) == tesk::MSG_DISCOVER;
}

// Debian 12's C library declares pidfd_open without C linkage for C++, so
// the call goes to the kernel directly.
int OpenPidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Passes the whole lines of `pending` through, noting the close request's
// time when a line carries it.
void PassLines(std::string& pending, long long* closeAt) {
  std::size_t end;
  while ((end = pending.find('\n')) != std::string::npos) {
    const std::string line = pending.substr(0, end + 1);
    pending.erase(0, end + 1);
    std::fputs(line.c_str(), stdout);
    const std::size_t key = line.find(kCloseKey);
    if (key != std::string::npos) *closeAt = std::atoll(line.c_str() + key + sizeof kCloseKey - 1);
  }
  std::fflush(stdout);
}

// Ends the child by its PID: SIGTERM, then SIGKILL if it lingers.
int EndChild(pid_t pid, int pidfd) {
  ::kill(pid, SIGTERM);
  pollfd p{pidfd, POLLIN, 0};
  if (::poll(&p, 1, 5000) == 0) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  const bool startUp = o.window || !o.discoveryInterface.empty();

  Display* display = nullptr;
  if (o.window) {
    display = XOpenDisplay(nullptr);
    if (!display) {
      std::fprintf(stderr, "tesk_launch: cannot open the X display\n");
      return 1;
    }
    // The program must not inherit the launcher's connection.
    ::fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
  }
  int packets = -1;
  if (!o.discoveryInterface.empty()) {
    packets = OpenPacketSocket(o.discoveryInterface);
    if (packets < 0) return 1;
  }
  int output[2] = {-1, -1};
  if (!startUp && ::pipe2(output, O_CLOEXEC) != 0) {
    std::perror("tesk_launch: pipe");
    return 1;
  }

  std::fflush(stdout);
  const long long t0 = NowNs();
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("tesk_launch: fork");
    return 1;
  }
  if (pid == 0) {
    if (output[1] >= 0) ::dup2(output[1], STDOUT_FILENO);
    ::execvp(o.command[0], o.command.data());
    std::fprintf(stderr, "tesk_launch: cannot run %s: %s\n", o.command[0], std::strerror(errno));
    _exit(127);
  }
  if (output[1] >= 0) ::close(output[1]);
  const int pidfd = OpenPidFd(pid);
  if (pidfd < 0) {
    std::perror("tesk_launch: pidfd_open");
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return 1;
  }

  const long long deadline = t0 + o.timeoutMs * 1000000LL;
  long long windowAt = -1, discoveryAt = -1, closeAt = -1, endAt = -1;
  std::string windowSize = "none";  // of the window whose map was seen
  std::string pending;              // a partial line of the child's output
  int status = 0;
  bool ended = false;
  auto ready = [&] {
    return startUp && (!o.window || windowAt >= 0) &&
           (o.discoveryInterface.empty() || discoveryAt >= 0);
  };
  while (!ended && !ready()) {
    // Xlib may already hold events read along with an earlier reply.
    while (display && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect && windowAt < 0) {
        windowAt = NowNs();
        // After the time is taken: a round trip to the server.
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, event.xmap.window, &attributes)) {
          windowSize = std::to_string(attributes.width) + "x" + std::to_string(attributes.height);
        }
      }
    }
    if (ready()) break;
    const long long now = NowNs();
    if (now >= deadline) break;
    std::vector<pollfd> watched{{pidfd, POLLIN, 0}};
    if (display) watched.push_back({ConnectionNumber(display), POLLIN, 0});
    if (packets >= 0) watched.push_back({packets, POLLIN, 0});
    if (output[0] >= 0) watched.push_back({output[0], POLLIN, 0});
    const int waitMs = static_cast<int>((deadline - now) / 1000000) + 1;
    if (::poll(watched.data(), watched.size(), waitMs) < 0 && errno != EINTR) break;
    for (const pollfd& p : watched) {
      if (p.revents == 0) continue;
      if (p.fd == pidfd) {
        ::waitpid(pid, &status, 0);
        endAt = NowNs();
        ended = true;
      } else if (p.fd == packets) {
        std::uint8_t packet[2048];
        sockaddr_ll from{};
        socklen_t fromLength = sizeof from;
        ssize_t n;
        while ((n = ::recvfrom(packets, packet, sizeof packet, 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLength)) >= 0) {
          if (discoveryAt < 0 && IsOutgoingDiscovery(packet, n, from)) discoveryAt = NowNs();
          fromLength = sizeof from;
        }
      } else if (p.fd == output[0]) {
        char chunk[4096];
        const ssize_t n = ::read(output[0], chunk, sizeof chunk);
        if (n <= 0) {
          ::close(output[0]);
          output[0] = -1;
          continue;
        }
        pending.append(chunk, static_cast<std::size_t>(n));
      }
    }
    PassLines(pending, &closeAt);
  }
  // What the child wrote just before it ended.
  if (output[0] >= 0) {
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(output[0], chunk, sizeof chunk)) > 0) {
      pending.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(output[0]);
  }
  PassLines(pending, &closeAt);
  std::fputs(pending.c_str(), stdout);

  int code = 0;
  if (startUp) {
    const bool wasReady = ready();
    if (!ended) status = EndChild(pid, pidfd);
    std::printf(
        "{\"launch\":\"%s\",\"readyMs\":%.1f,\"windowMs\":%.1f,\"discoveryMs\":%.1f,"
        "\"window\":\"%s\"}\n",
        wasReady ? "ready" : (ended ? "ended-early" : "timeout"),
        wasReady ? MsBetween(t0, std::max(windowAt, discoveryAt)) : -1.0,
        windowAt >= 0 ? MsBetween(t0, windowAt) : -1.0,
        discoveryAt >= 0 ? MsBetween(t0, discoveryAt) : -1.0, windowSize.c_str());
    code = wasReady ? 0 : 1;
  } else {
    if (!ended) status = EndChild(pid, pidfd);
    std::printf("{\"launch\":\"%s\",\"exitMs\":%.1f,\"exitCode\":%d}\n",
                ended ? "exited" : "timeout",
                ended && closeAt > 0 ? MsBetween(closeAt, endAt) : -1.0, ExitCodeOf(status));
    code = ended ? ExitCodeOf(status) : 1;
  }
  std::fflush(stdout);
  ::close(pidfd);
  if (packets >= 0) ::close(packets);
  if (display) XCloseDisplay(display);
  return code;
}
