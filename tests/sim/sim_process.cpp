// SPDX-License-Identifier: MIT

#include "tests/sim/sim_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

// Starts the simulator as a child process and carries a test's traffic with it: datagrams over
// loopback UDP, log lines over a pipe from its standard output. The constructor binds the reply
// socket first, hands its port to the child, then waits for the ready line, whose port Send uses
// from then on. Log text goes from the pipe into m_buffer and, line by line, into m_output.
// RunToEnd needs no sockets: it collects a child's standard error and its exit code.
extern char** environ;

namespace tesk::sim::test {
namespace {

long long NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Starts unitsim with its standard output on a pipe, and its standard error
// on another when `err` is given (otherwise it shares the test's, so that a
// sanitizer's report shows in the test's output).
pid_t Spawn(const std::vector<std::string>& args, int* out, int* err) {
  int outPipe[2], errPipe[2] = {-1, -1};
  // Both ends are close-on-exec, so the child keeps only the copies that dup2 makes as its
  // descriptors 1 and 2.
  if (pipe2(outPipe, O_CLOEXEC) != 0) return -1;
  if (err != nullptr && pipe2(errPipe, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  if (err != nullptr) posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  std::vector<std::string> full{UNITSIM_PATH};
  full.insert(full.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `full`, which must stay unchanged until posix_spawn has
  // returned.
  for (std::string& a : full) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, UNITSIM_PATH, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  // The parent's write ends are closed next, even after a failed start: while one stayed open,
  // reading the pipe could not reach end of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  *out = outPipe[0];
  if (err != nullptr) {
    ::close(errPipe[1]);
    *err = errPipe[0];
  }
  return pid;
}

// Reads what is there within the deadline; false once the deadline passes.
bool ReadSome(int fd, std::string* into, long long deadline) {
  const long long left = deadline - NowMs();
  // poll takes a negative timeout as "wait for ever", so a deadline already passed has to end the
  // read here.
  if (left <= 0) return false;
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
  char chunk[4096];
  const ssize_t n = ::read(fd, chunk, sizeof chunk);
  // End of file counts as false too, so a loop over ReadSome ends when the child closes its end,
  // without waiting for the deadline.
  if (n <= 0) return false;
  into->append(chunk, static_cast<std::size_t>(n));
  return true;
}

// Asks without blocking about every 5 ms. The child is looked at before the clock, so one that has
// already ended is still reaped after the deadline. Death by a signal and a timeout both give -1.
int WaitExit(pid_t pid, long long deadline) {
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (NowMs() >= deadline) return -1;
    pollfd none{};
    ::poll(&none, 0, 5);  // the child has no descriptor to wait on; check again shortly
  }
}

}  // namespace

SimProcess::SimProcess(std::vector<std::string> args) {
  m_replySocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  m_sendSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  // Room for a fleet's answers sent at once, so that a burst waits whole.
  const int room = 4 << 20;
  ::setsockopt(m_replySocket, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  // The port is left 0, so the kernel picks a free one; getsockname then reads it back for
  // --reply-port.
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  // Returning early leaves m_port at 0, which Started() reports as false.
  if (::bind(m_replySocket, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return;
  ::getsockname(m_replySocket, reinterpret_cast<sockaddr*>(&at), &size);

  for (const char* a :
       {"--port", "0", "--broadcast-alias", kBroadcastAlias, "--lifetime-s", "60"}) {
    args.emplace_back(a);
  }
  args.emplace_back("--reply-port");
  args.push_back(std::to_string(ntohs(at.sin_port)));
  m_pid = Spawn(args, &m_stdout, nullptr);
  if (m_pid < 0) return;
  const auto ready = NextLogLine(5000);
  if (ready && (*ready)["event"] == "ready") m_port = (*ready)["port"].get<std::uint16_t>();
}

// Waiting after the kill reaps the child, so no zombie outlives the object.
SimProcess::~SimProcess() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  for (int fd : {m_stdout, m_replySocket, m_sendSocket}) {
    if (fd >= 0) ::close(fd);
  }
}

void SimProcess::Send(const Bytes& bytes, const char* address) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(m_port);
  inet_pton(AF_INET, address, &to.sin_addr);
  ::sendto(m_sendSocket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
           sizeof to);
}

std::optional<Received> SimProcess::Receive(int timeoutMs) {
  pollfd p{m_replySocket, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
  Received r;
  // Larger than the longest reply the tests expect, 1052 bytes; recvfrom would cut off anything
  // beyond the buffer.
  r.bytes.resize(2048);
  sockaddr_in from{};
  socklen_t size = sizeof from;
  const ssize_t n = ::recvfrom(m_replySocket, r.bytes.data(), r.bytes.size(), 0,
                               reinterpret_cast<sockaddr*>(&from), &size);
  if (n < 0) return std::nullopt;
  r.bytes.resize(static_cast<std::size_t>(n));
  // The address stays in network byte order, while the port is turned to host order.
  r.from = from.sin_addr.s_addr;
  r.fromPort = ntohs(from.sin_port);
  return r;
}

std::optional<nlohmann::json> SimProcess::NextLogLine(int timeoutMs) {
  const long long deadline = NowMs() + timeoutMs;
  for (;;) {
    // One read may bring several lines or part of one: from "a\nb" this call returns "a" and "b"
    // stays for the next.
    const std::size_t end = m_buffer.find('\n');
    if (end != std::string::npos) {
      const std::string line = m_buffer.substr(0, end);
      m_buffer.erase(0, end + 1);
      m_output += line + "\n";
      // With exceptions off, a line that is no JSON gives a discarded value, so nullopt means only
      // that no whole line came in time.
      return nlohmann::json::parse(line, nullptr, false);
    }
    if (!ReadSome(m_stdout, &m_buffer, deadline)) return std::nullopt;
  }
}

void SimProcess::Signal(int signal) {
  if (m_pid > 0) ::kill(m_pid, signal);
}

int SimProcess::Terminate(int timeoutMs) {
  if (m_pid <= 0) return -1;
  ::kill(m_pid, SIGTERM);
  const int code = WaitExit(m_pid, NowMs() + timeoutMs);
  // With the exit code collected the PID may be given to another process, so Signal and the
  // destructor must no longer use it.
  if (code != -1) m_pid = -1;
  // Moves the last lines, such as the "stopped" event, into m_output.
  while (NextLogLine(100)) {
  }
  return code;
}

int RunToEnd(const std::vector<std::string>& args, std::string* errorText, int timeoutMs) {
  int out = -1, err = -1;
  const pid_t pid = Spawn(args, &out, &err);
  if (pid < 0) return -1;
  const long long deadline = NowMs() + timeoutMs;
  std::string ignored;
  while (ReadSome(err, errorText, deadline)) {
  }
  // The output is dropped; each read waits 100 ms at most, and not past the deadline.
  while (ReadSome(out, &ignored, std::min(deadline, NowMs() + 100))) {
  }
  ::close(out);
  ::close(err);
  int code = WaitExit(pid, deadline);
  if (code == -1) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  return code;
}

}  // namespace tesk::sim::test
