// SPDX-License-Identifier: MIT

#include "tests/support/private_network.h"

#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "tests/support/child_process.h"

namespace tesk::test {
namespace {

// Moves the calling process into its own Linux network namespace, brings loopback up there and can
// route broadcasts over it. RunInPrivateNetwork does this in a forked child, so the test process
// keeps its own network. The route functions change whichever namespace the caller is in, so a
// test enters the private one first. Failed steps leave their reason in `why`.
std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool WriteFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  // Flushing pushes the buffered text to the kernel now, so a refused write shows in the stream's
  // state. A failed open also ends up false.
  return static_cast<bool>(out.flush());
}

// Maps the caller's own ids to root inside a new user namespace, which is
// what lets an ordinary user create the network namespace.
bool EnterUserNamespace(std::string* why) {
  // Read before unshare: inside the new namespace the ids have no mapping yet, and getuid would
  // return the overflow id.
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
    *why = Errno("unshare(CLONE_NEWUSER | CLONE_NEWNET)");
    return false;
  }
  // The order matters: without privilege, the kernel accepts gid_map only after setgroups is
  // denied. A line such as "0 1000 1" maps root inside to user 1000 outside, for one id.
  if (!WriteFile("/proc/self/setgroups", "deny") ||
      !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
    *why = "cannot write the user namespace's id maps";
    return false;
  }
  return true;
}

}  // namespace

bool EnterPrivateNetwork(std::string* why) {
  // A privileged process succeeds at the first call; the user namespace is tried only when that
  // fails.
  if (::unshare(CLONE_NEWNET) != 0 && !EnterUserNamespace(why)) return false;

  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) {
    *why = Errno("socket");
    return false;
  }
  // Loopback starts down in a new namespace. Its flags are read first so that adding IFF_UP keeps
  // the others.
  ifreq ifr{};
  std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
  if (ok) {
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    ok = ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
  }
  if (!ok) *why = Errno("bringing lo up");
  ::close(fd);
  return ok;
}

namespace {

// Adds or deletes (per `request`) the host route for 255.255.255.255 over
// loopback.
bool ChangeBroadcastRoute(unsigned long request, const char* what, std::string* why) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) {
    *why = Errno("socket");
    return false;
  }
  rtentry route{};
  auto* destination = reinterpret_cast<sockaddr_in*>(&route.rt_dst);
  destination->sin_family = AF_INET;
  // All bits are set, so the value is the same in either byte order and needs no htonl.
  destination->sin_addr.s_addr = INADDR_BROADCAST;
  auto* mask = reinterpret_cast<sockaddr_in*>(&route.rt_genmask);
  mask->sin_family = AF_INET;
  mask->sin_addr.s_addr = INADDR_BROADCAST;
  route.rt_flags = RTF_UP | RTF_HOST;
  // rt_dev is a pointer to non-const char, hence a local array instead of a literal.
  char device[] = "lo";
  route.rt_dev = device;
  // Deleting a route that is not there leaves what was asked for.
  const bool ok = ::ioctl(fd, request, &route) == 0 || (request == SIOCDELRT && errno == ESRCH);
  // The text is built before close, which could change errno.
  if (!ok) *why = Errno(what);
  ::close(fd);
  return ok;
}

}  // namespace

bool RouteBroadcastOverLoopback(std::string* why) {
  return ChangeBroadcastRoute(SIOCADDRT, "adding the broadcast route", why);
}

bool UnrouteBroadcast(std::string* why) {
  return ChangeBroadcastRoute(SIOCDELRT, "deleting the broadcast route", why);
}

std::string RunInPrivateNetwork(const std::function<void(ChildReport&)>& body, bool* skipped) {
  // Tells a child that got no namespace from one that ran the body, which returns 0.
  constexpr int kNoNamespace = 3;
  *skipped = false;
  const ChildOutcome outcome = RunInChild([&](std::string* said) {
    std::string why;
    if (!EnterPrivateNetwork(&why)) {
      *said = why;
      return kNoNamespace;
    }
    ChildReport report;
    body(report);
    *said = report.Failures();
    return 0;
  });
  // A failed pipe or fork is returned as text with `skipped` false, so it does not pass for a
  // skip.
  if (!outcome.ran) return outcome.said;
  if (outcome.exitCode == kNoNamespace) {
    *skipped = true;
    return outcome.said;
  }
  // Empty only if the body reported nothing and the child exited with 0. A crash inside the body
  // loses its report, but the signal still gives text.
  return outcome.said + outcome.Abnormal();
}

}  // namespace tesk::test
