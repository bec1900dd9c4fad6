// SPDX-License-Identifier: MIT

#include "tests/support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tesk::test {

// Carries a test's text out of a forked child through a pipe, while waitpid tells how the child
// ended. RunInChild fills a ChildOutcome, and Abnormal turns a signal or a nonzero exit code into
// words, testing the signal first because exitCode is still -1 then.
std::string ChildOutcome::Abnormal() const {
  if (signal != 0) return "child died of signal " + std::to_string(signal);
  if (exitCode != 0) return "child exited with " + std::to_string(exitCode);
  return "";
}

ChildOutcome RunInChild(const std::function<int(std::string* said)>& body) {
  ChildOutcome outcome;
  int channel[2];
  if (::pipe(channel) != 0) {
    outcome.said = std::string("pipe: ") + std::strerror(errno);
    return outcome;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    outcome.said = std::string("fork: ") + std::strerror(errno);
    ::close(channel[0]);
    ::close(channel[1]);
    return outcome;
  }
  if (child == 0) {
    ::close(channel[0]);
    std::string said;
    const int code = body(&said);
    (void)!::write(channel[1], said.data(), said.size());
    ::_exit(code);
  }
  ::close(channel[1]);
  // Reading ends when no write end is open, so the parent closes its own first. Draining before
  // waitpid keeps a child with more text than the pipe holds from blocking forever.
  char buffer[512];
  ssize_t n;
  while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0) outcome.said.append(buffer, n);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.ran = true;
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

}  // namespace tesk::test
