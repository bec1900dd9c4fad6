// SPDX-License-Identifier: MIT

// Tests that need real sockets on the unit port run in a child process with
// a network namespace of its own: nothing they send can leave the machine,
// nothing else on it holds or hears the port, and the namespace goes away
// with the child.
#pragma once

#include <functional>
#include <string>

namespace tesk::test {

// Moves the calling process into a new network namespace with only the
// loopback interface, up. As root this is a plain network namespace; as
// another user, one inside a user namespace of its own. False, with the
// reason, when the system allows neither.
bool EnterPrivateNetwork(std::string* why);

// Adds a host route for 255.255.255.255 over loopback, so that a limited
// broadcast is delivered to the sockets of this namespace.
bool RouteBroadcastOverLoopback(std::string* why);

// Takes that route away again; true also when there was none.
bool UnrouteBroadcast(std::string* why);

// Collects the failures a child finds, one line each.
class ChildReport {
 public:
  void Check(bool ok, const std::string& what) {
    if (!ok) m_failures += what + "\n";
  }
  const std::string& Failures() const { return m_failures; }

 private:
  std::string m_failures;
};

// Runs `body` in a forked child that has first entered a private network.
// Returns what the child reported: empty when every check held, otherwise
// its failures, or why it could not run or how it died. `*skipped` is set
// when the system offers no network namespace at all.
std::string RunInPrivateNetwork(const std::function<void(ChildReport&)>& body, bool* skipped);

}  // namespace tesk::test
