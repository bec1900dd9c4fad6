#include "tests/support/private_network.h"

#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace tesk::test {
namespace {

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool WriteFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out.flush());
}

// Maps the caller's own ids to root inside a new user namespace, which is
// what lets an ordinary user create the network namespace.
bool EnterUserNamespace(std::string* why) {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
    *why = Errno("unshare(CLONE_NEWUSER | CLONE_NEWNET)");
    return false;
  }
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
  if (::unshare(CLONE_NEWNET) != 0 && !EnterUserNamespace(why)) return false;

  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) {
    *why = Errno("socket");
    return false;
  }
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

bool RouteBroadcastOverLoopback(std::string* why) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) {
    *why = Errno("socket");
    return false;
  }
  rtentry route{};
  auto* destination = reinterpret_cast<sockaddr_in*>(&route.rt_dst);
  destination->sin_family = AF_INET;
  destination->sin_addr.s_addr = INADDR_BROADCAST;
  auto* mask = reinterpret_cast<sockaddr_in*>(&route.rt_genmask);
  mask->sin_family = AF_INET;
  mask->sin_addr.s_addr = INADDR_BROADCAST;
  route.rt_flags = RTF_UP | RTF_HOST;
  char device[] = "lo";
  route.rt_dev = device;
  const bool ok = ::ioctl(fd, SIOCADDRT, &route) == 0;
  if (!ok) *why = Errno("adding the broadcast route");
  ::close(fd);
  return ok;
}

std::string RunInPrivateNetwork(const std::function<void(ChildReport&)>& body, bool* skipped) {
  *skipped = false;
  int channel[2];
  if (::pipe(channel) != 0) return Errno("pipe");
  const pid_t child = ::fork();
  if (child < 0) return Errno("fork");
  if (child == 0) {
    ::close(channel[0]);
    std::string why;
    std::string message;
    int code = 0;
    if (!EnterPrivateNetwork(&why)) {
      message = why;
      code = 3;  // no namespace to be had
    } else {
      ChildReport report;
      body(report);
      message = report.Failures();
    }
    (void)!::write(channel[1], message.data(), message.size());
    ::_exit(code);
  }
  ::close(channel[1]);
  std::string message;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0) message.append(buffer, n);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
    *skipped = true;
    return message;
  }
  if (WIFSIGNALED(status))
    return message + "child died of signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return message + "child exited with " + std::to_string(WEXITSTATUS(status));
  }
  return message;
}

}  // namespace tesk::test
