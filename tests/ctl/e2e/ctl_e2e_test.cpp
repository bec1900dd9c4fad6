// SPDX-License-Identifier: MIT

// teskctl as a script runs it, against the unit simulator over a veth pair
// between network namespaces. run_ctl_e2e.sh makes the network, starts the
// simulator on the case's fleet (and, for the routed case, a second one
// behind a router) and runs this program in the app namespace. Every case
// runs the real teskctl binary and reads what reached the units from the
// simulator's log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/sim_texts.h"
#include "tools/unitsim/fleet.h"
#include "tools/unitwire/unit_blocks.h"

// Passed to posix_spawn as it stands at the moment of the call, so a setenv in a case reaches the
// next teskctl it starts. The character set case relies on this to switch LC_ALL between runs.
extern char** environ;

namespace tesk::test {
namespace {

using Json = nlohmann::json;
using sim::SimUnit;
using Clock = std::chrono::steady_clock;

// Limit for one run of teskctl, from its start to the end of both outputs. The case that passes
// --wait 600 needs this to stay far below 600 seconds: a scan that sat out its window is then
// killed here and the case fails.
constexpr auto kRunDeadline = std::chrono::seconds(60);
// Limit for a condition on the simulator's log. WaitUntil tries about every 20 ms, so this allows
// for up to some 500 looks at the log.
constexpr auto kLogDeadline = std::chrono::seconds(10);

// Message types as the simulator logs them.
constexpr int kDiscover = 3;
// Whatever is not in this set counts as a command in Commands(). A logged line without a type
// reads as 0, which is not in the set, so it is reported rather than passed over.
const std::set<int> kQuestions = {3, 49, 65, 67};  // discovery, status, both zone tables

std::string Dotted(std::uint32_t held) {
  const auto* b = reinterpret_cast<const unsigned char*>(&held);
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
         std::to_string(b[3]);
}

// Splits at each terminator and leaves the terminator out. A terminator at the end opens no
// further line: "a\nb\n" gives two lines, "a\n\nb" gives three with an empty one in the middle,
// and empty text gives none. The cases compare the size with a number of units, so this must hold.
// `end` must not be empty, since the search would then not move on.
std::vector<std::string> Lines(const std::string& text, const std::string& end = "\n") {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size()) {
    lines.push_back(text.substr(start, at - start));
  }
  // Text after the last terminator is still a line, so output that was cut short is not lost from
  // the comparison.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Counts the bytes that are not UTF-8 continuation bytes, those of the form 10xxxxxx. For C3 BC
// the first byte masks to C0 and counts, the second masks to 80 and does not, so the two bytes
// make one character.
std::size_t CodePoints(const std::string& utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// What one run left behind. `exit` stays at -1 when teskctl was not started, a value that matches
// none of the exit codes the cases expect.
struct Outcome {
  int exit = -1;
  std::string out;
  std::string err;
};

// Lets a case stream the whole run into a failed expectation, so that the message shows both
// outputs and not just the value that differed.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "exit " << o.exit << "\n--- stdout\n" << o.out << "--- stderr\n" << o.err;
}

// A terminal for standard error: the master side to read, the side the
// child writes to. Both -1 when none can be had.
struct Terminal {
  int master = -1;
  int child = -1;
};

// The master must be granted and unlocked before its other side can be opened, hence the order.
// `child` is set last, so a caller need only look at `child` to know whether the pair is complete.
Terminal OpenTerminal() {
  Terminal t;
  t.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t.master < 0) return t;
  if (::grantpt(t.master) != 0 || ::unlockpt(t.master) != 0) return t;
  const char* name = ::ptsname(t.master);
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test program.
  // O_CLOEXEC keeps this descriptor out of the child, which gets a copy on its standard input or
  // standard error instead.
  if (name) t.child = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  return t;
}

// Runs teskctl with these arguments, standard input from /dev/null (so never
// a terminal), and collects both outputs; a run past the deadline is killed.
// With `errOnTerminal`, standard error is a terminal of its own. With
// `typed`, standard input is a terminal on which that line is typed. A
// `wrapper` (a program and its arguments) runs teskctl in its stead.
Outcome Ctl(const std::vector<std::string>& args, bool errOnTerminal = false,
            const char* typed = nullptr, const std::vector<std::string>& wrapper = {}) {
  // Handed back as it is when the pipes, a terminal or the start of the program fails. Such a
  // failure is recorded here with ADD_FAILURE, so the case fails even if it does not look at the
  // outcome.
  Outcome o;
  int outPipe[2], errPipe[2];
  // Close-on-exec holds for the descriptors themselves, not for the copies the dup2 actions make
  // on 1 and 2. The child therefore starts with the two output ends it should write to and none of
  // the other pipe ends.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipes";
    return o;
  }
  Terminal in;
  if (typed) {
    in = OpenTerminal();
    // Typed before the child exists: the terminal keeps the line until someone reads it, so no
    // timing is needed. The newline completes the line, without which a reader in the terminal's
    // usual line mode would go on waiting.
    const std::string line = std::string(typed) + "\n";
    if (in.child < 0 ||
        ::write(in.master, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      ADD_FAILURE() << "no terminal to type on";
      return o;
    }
  }
  if (errOnTerminal) {
    const Terminal t = OpenTerminal();
    if (t.child < 0) {
      ADD_FAILURE() << "no terminal";
      return o;
    }
    // The terminal stands in for the pipe: the same reading below.
    ::close(errPipe[0]);
    ::close(errPipe[1]);
    // From here on the master plays the read end and the child side the write end. The closing and
    // reading further down then treat a terminal and a pipe alike, and both descriptors are
    // released there.
    errPipe[0] = t.master;
    errPipe[1] = t.child;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (typed) {
    posix_spawn_file_actions_adddup2(&actions, in.child, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  // The wrapper comes first, then teskctl, then its arguments, for example /usr/bin/unshare --net,
  // the path in TESKCTL, scan. Without a wrapper teskctl is itself the first entry and so the
  // program to start.
  std::vector<std::string> argv = wrapper;
  argv.push_back(Env("TESKCTL"));
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string program = argv.front();
  std::vector<char*> cargv;
  // These pointers lead into the strings of `argv`, so `argv` must not be changed between here and
  // the spawn. The list ends with a null pointer, as posix_spawn requires.
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = 0;
  // Gives back an error number and not -1, so 0 is the only success. The path is taken as it is,
  // without a search through PATH, so a wrapper must be named by its full path.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, cargv.data(), environ);
  // With the child started, the parent's copies of the write ends have to go before the reading
  // begins. While this process held one of them open, the pipe could not report its end, and the
  // loop below would run into the deadline.
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (spawned != 0) {
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    ADD_FAILURE() << "cannot start " << program;
    return o;
  }
  const auto deadline = Clock::now() + kRunDeadline;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  // Goes by the same index as `fds`: 0 is standard output, 1 is standard error.
  std::string* sinks[2] = {&o.out, &o.err};
  // The outputs that have not ended yet. The loop runs until both have, so what the child wrote
  // just before it ended is still collected.
  int open = 2;
  bool killed = false;
  // Both outputs are drained side by side. Reading one to its end and then the other could hang: a
  // child that fills the second pipe blocks in its write and so does not close the first.
  while (open > 0) {
    // Worked out anew on each pass, so the wait shrinks as data trickles in and steady output
    // cannot stretch the run. The cast drops fractions, so less than one millisecond counts as
    // none left.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      ::kill(pid, SIGKILL);  // our own child, by its PID
      killed = true;
      break;
    }
    // A poll broken off by a signal is tried again with the time that is left. A poll that times
    // out returns 0 and falls through: no descriptor has an event, and the next pass finds the
    // deadline reached.
    if (::poll(fds, 2, static_cast<int>(left)) < 0) continue;
    for (int k = 0; k < 2; ++k) {
      // A closed output is marked by -1, which poll skips, so the remaining one is waited for
      // alone.
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
      // Anything but data ends the stream. A pipe whose writers are gone gives 0, while on Linux
      // the master of a terminal gives an error once its other side is closed. Both take the else
      // branch, so a terminal needs no case of its own.
      if (n > 0) {
        sinks[k]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      }
    }
  }
  // After a kill one or both outputs may still be open here. Those that ended in the loop are at
  // -1 and are not closed twice.
  for (const pollfd& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }
  // The child is waited for on both ways out of the loop, killed or not, so that no run leaves a
  // zombie behind and the status is its own.
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The typing terminal is kept until the child has ended. Closing its master earlier would hang
  // up the terminal that is the child's standard input.
  if (typed) {
    ::close(in.child);
    ::close(in.master);
  }
  EXPECT_FALSE(killed) << "teskctl did not end within the deadline";
  // A death by signal is given as a shell gives it: SIGKILL is 9, so a killed run shows 137. That
  // keeps it apart from the 0, 1 and 2 the cases expect.
  o.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
}

// The third argument turns exceptions off, so bad text comes back as a discarded value and is
// recorded as a failure with the whole run printed. The case is not stopped here.
Json ParseJson(const Outcome& o) {
  Json j = Json::parse(o.out, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << "not JSON:\n" << o;
  return j;
}

// Every datagram the simulator logged as received.
std::vector<Json> Received(const std::string& log) {
  // The log is read from its start on each call, which lets the callers simply ask again. A file
  // that cannot be opened yields no lines.
  std::vector<Json> lines;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    // The simulator may be writing while this reads. A line that is only half there does not
    // parse, gives a discarded value and is left out, and a later call sees it whole. The test for
    // an object comes first because value() throws on anything else.
    Json j = Json::parse(line, nullptr, false);
    if (j.is_object() && j.value("event", "") == "received") lines.push_back(std::move(j));
  }
  return lines;
}

// Tests before it sleeps, so a condition that already holds costs no wait. Running out of time is
// only returned, not recorded as a failure: each caller decides what it means.
bool WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = Clock::now() + kLogDeadline;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The received lines of the simulator once everything sent so far has been
// taken in: a further discovery is sent and waited for, and the simulator
// takes its datagrams in the order they arrive.
std::vector<Json> Settled(const std::string& log) {
  // Counted before the marker is sent, so a count above this one can only be reached with a new
  // discovery. teskctl needs its port for the marker, so a case that holds the port must release
  // it first.
  std::size_t discoveries = 0;
  for (const Json& j : Received(log)) discoveries += j.value("type", 0) == kDiscover;
  EXPECT_EQ(Ctl({"scan", "--wait", "0.2"}).exit, 0);
  std::vector<Json> lines;
  EXPECT_TRUE(WaitUntil([&] {
    // Assigned on every try, so what is returned is the very reading in which the marker was
    // found. The marker's own discovery is among the lines, and cases that count lines have to
    // allow for it.
    lines = Received(log);
    std::size_t n = 0;
    for (const Json& j : lines) n += j.value("type", 0) == kDiscover;
    return n > discoveries;
  })) << "the marker discovery never reached the simulator";
  return lines;
}

// Leaves what would change or restart a unit, by dropping the types that only ask. The cases that
// expect silence go through this list and fail for each entry, so that the message shows the
// datagram itself.
std::vector<Json> Commands(const std::vector<Json>& lines) {
  std::vector<Json> commands;
  for (const Json& j : lines) {
    if (!kQuestions.count(j.value("type", 0))) commands.push_back(j);
  }
  return commands;
}

// The first logged datagram the units acted on as `action`, waited for.
Json WaitForAction(const std::string& log, const std::string& action, const std::string& mac) {
  // Stays null when the time runs out, so callers test is_object() before they look into it. The
  // search starts at the top of the log, so the earliest match is returned even if the same action
  // was sent to the unit again later.
  Json found;
  WaitUntil([&] {
    for (const Json& j : Received(log)) {
      // The list of units is compared as a whole: a datagram that two units acted on does not
      // match, even if this MAC is one of them.
      if (j.value("action", "") == action && j["units"] == Json::array({mac})) {
        found = j;
        return true;
      }
    }
    return false;
  });
  return found;
}

// The pointer leads into `doc`, so the document has to be kept in a variable for as long as the
// pointer is used. It is null when no unit has the MAC, and the first one wins where two units
// share it.
const Json* UnitByMac(const Json& doc, const std::string& mac) {
  for (const Json& u : doc["units"]) {
    if (u["mac"] == mac) return &u;
  }
  return nullptr;
}

// The stream is a temporary and is closed at the end of its statement, so the text is on disk
// before the path is handed to teskctl. A second call with the same name replaces the file.
std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = Env("TESK_E2E_TMP") + "/" + name;
  std::ofstream(path) << text;
  return path;
}

// Holds the fleet as the simulator was given it, and the cases take their expected values from
// there. It is loaded once for each case and does not follow what teskctl changes, so after a set
// the new values have to be read back from the unit.
class CtlEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the body of the case from running, so a start without the
    // script's environment gives this one message.
    ASSERT_FALSE(Env("TESKCTL").empty()) << "run through tests/ctl/e2e/run_ctl_e2e.sh";
    m_fleet = Load(Env("TESK_E2E_FLEET"));
    // Only some cases have a second fleet. The variable is then set, and those cases test `m_far`
    // themselves before they use it.
    if (!Env("TESK_E2E_FAR_FLEET").empty()) m_far = Load(Env("TESK_E2E_FAR_FLEET"));
  }

  // A fleet that does not load is recorded with the loader's reason and becomes an empty list.
  static std::vector<SimUnit> Load(const std::string& path) {
    std::string error;
    auto fleet = sim::LoadFleet(path, &error);
    EXPECT_TRUE(fleet) << error;
    return fleet ? *fleet : std::vector<SimUnit>{};
  }

  // Finds a unit by its host name in the bytes the fleet holds, which need not be UTF-8. What
  // teskctl prints is compared with Utf8() of that name instead.
  const SimUnit& Unit(const std::string& hostName) const {
    const auto it = std::find_if(m_fleet.begin(), m_fleet.end(),
                                 [&](const SimUnit& u) { return u.announce.hostName == hostName; });
    EXPECT_NE(it, m_fleet.end()) << hostName << " is not in the fleet";
    // A wrong name has been recorded as a failure by now. The first unit is returned so that the
    // reference stays valid and the case can go on, which presumes a fleet with at least one unit.
    return it != m_fleet.end() ? *it : m_fleet.front();
  }

  std::string Log() const { return Env("TESK_E2E_SIM_LOG"); }

  std::vector<SimUnit> m_fleet;
  // Units behind the router or on the second segment, depending on the case. Empty when
  // TESK_E2E_FAR_FLEET is not set.
  std::vector<SimUnit> m_far;
};

// Holds each output format to the loaded fleet. JSON is compared field by field; for CSV and the
// table, the number of lines and the MACs show that no unit is missing and none is listed twice.
TEST_F(CtlEndToEnd, ScanListsTheFleetInEveryFormat) {
  const Outcome json = Ctl({"scan", "--format", "json"});
  ASSERT_EQ(json.exit, 0) << json;
  EXPECT_EQ(json.err, "") << "progress went to standard error, which is not a terminal";
  const Json doc = ParseJson(json);
  EXPECT_EQ(doc["version"], 1);
  // Asserted before the loop: the count together with finding each MAC shows that nothing beyond
  // the fleet was listed.
  ASSERT_EQ(doc["units"].size(), m_fleet.size()) << json;
  for (const SimUnit& u : m_fleet) {
    const Json* j = UnitByMac(doc, Mac(u));
    ASSERT_NE(j, nullptr) << Mac(u) << " is not listed";
    EXPECT_EQ((*j)["hostName"], Utf8(u.announce.hostName));
    EXPECT_EQ((*j)["address"], Dotted(u.announce.address));
    EXPECT_EQ((*j)["subnet"], Dotted(u.announce.subnet));
    EXPECT_EQ((*j)["gateway"], Dotted(u.announce.gateway));
    EXPECT_TRUE((*j)["status"].is_null()) << "status was not asked for";
  }

  const Outcome withStatus = Ctl({"scan", "--status", "--format", "json"});
  ASSERT_EQ(withStatus.exit, 0) << withStatus;
  const Json sdoc = ParseJson(withStatus);
  for (const SimUnit& u : m_fleet) {
    const Json* j = UnitByMac(sdoc, Mac(u));
    ASSERT_NE(j, nullptr) << Mac(u);
    const Json& s = (*j)["status"];
    EXPECT_EQ(s["answered"], true) << Mac(u);
    EXPECT_EQ(s["syncSourceCode"], u.status.syncSource) << Mac(u);
    EXPECT_EQ(s["locked"], u.status.locked != 0) << Mac(u);
    // Asserted, because the loop below reads the entries 0 to 3.
    ASSERT_EQ(s["ntpServers"].size(), 4u) << Mac(u);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(s["ntpServers"][k]["address"], Dotted(u.status.servers[k].address))
          << Mac(u) << " server " << k + 1;
      EXPECT_EQ(s["ntpServers"][k]["enabled"], u.status.servers[k].enabled != 0)
          << Mac(u) << " server " << k + 1;
    }
  }

  // On a terminal the progress shows there, and the results stay the same.
  const Outcome onTerminal = Ctl({"scan", "--status", "--format", "json"}, true);
  ASSERT_EQ(onTerminal.exit, 0) << onTerminal;
  EXPECT_NE(onTerminal.err.find("scanning: "), std::string::npos) << onTerminal;
  EXPECT_NE(onTerminal.err.find("status: "), std::string::npos) << onTerminal;
  EXPECT_EQ(ParseJson(onTerminal)["units"].size(), m_fleet.size());

  const Outcome csv = Ctl({"scan", "--format", "csv"});
  ASSERT_EQ(csv.exit, 0) << csv;
  // The records are split at CR LF, so a file with bare line feeds would come out as a single
  // record and fail the count. The one record more than there are units is the header.
  const auto records = Lines(csv.out, "\r\n");
  ASSERT_EQ(records.size(), m_fleet.size() + 1) << csv;
  EXPECT_EQ(records[0].rfind("hostName,mac,address,", 0), 0u) << records[0];
  for (const SimUnit& u : m_fleet) {
    // The commas on both sides tie the match to a whole field that is neither first nor last.
    // Exactly one record may have it: none means a unit left out, two a unit repeated.
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [&](const std::string& r) {
                              return r.find("," + Mac(u) + ",") != std::string::npos;
                            }),
              1)
        << Mac(u) << "\n"
        << csv.out;
  }

  // A unit heard twice, by the subnet's broadcast and at its own address,
  // is one unit to a script.
  const std::string twice = Dotted(Unit("master-dhcp").announce.address);
  // The unit's own address lies in the subnet that is also asked as a whole, so it gets two
  // discoveries. The size must still be that of the fleet.
  const Outcome both = Ctl({"scan", "--to", "10.77.255.255", "--to", twice, "--format", "json"});
  ASSERT_EQ(both.exit, 0) << both;
  EXPECT_EQ(ParseJson(both)["units"].size(), m_fleet.size()) << both;

  const Outcome table = Ctl({"scan"});
  ASSERT_EQ(table.exit, 0) << table;
  const auto rows = Lines(table.out);
  EXPECT_EQ(rows.size(), m_fleet.size() + 1) << table;
  // Eighty columns are counted in characters and not in bytes, since a host name outside ASCII
  // takes more bytes than places.
  for (const std::string& row : rows) EXPECT_LE(CodePoints(row), 80u) << row;
  for (const SimUnit& u : m_fleet) {
    EXPECT_NE(table.out.find(Mac(u)), std::string::npos) << Mac(u) << "\n" << table.out;
  }
}

// Compares whole sets of MACs, so that a far unit that should not be there shows up as well as a
// near one that is missing. Reaching the far units takes a --to; a plain scan must give the near
// fleet alone.
TEST_F(CtlEndToEnd, ADirectedBroadcastReachesTheSubnetBehindTheRouter) {
  ASSERT_EQ(m_far.size(), 2u) << "run with the far fleet";
  const auto macs = [](const Json& doc) {
    std::set<std::string> s;
    for (const Json& u : doc["units"]) s.insert(u["mac"].get<std::string>());
    return s;
  };
  std::set<std::string> near, far;
  for (const SimUnit& u : m_fleet) near.insert(Mac(u));
  for (const SimUnit& u : m_far) far.insert(Mac(u));

  const Outcome plain = Ctl({"scan", "--format", "json"});
  ASSERT_EQ(plain.exit, 0) << plain;
  EXPECT_EQ(macs(ParseJson(plain)), near) << "the limited broadcast must stop at the router";

  const Outcome directed = Ctl({"scan", "--to", "10.78.1.255", "--status", "--format", "json"});
  ASSERT_EQ(directed.exit, 0) << directed;
  const Json doc = ParseJson(directed);
  EXPECT_EQ(macs(doc), far) << directed;
  for (const SimUnit& u : m_far) {
    const Json* j = UnitByMac(doc, Mac(u));
    ASSERT_NE(j, nullptr);
    EXPECT_EQ((*j)["address"], Dotted(u.announce.address));
    EXPECT_EQ((*j)["status"]["syncSourceCode"], u.status.syncSource) << "status over the router";
  }

  // Mixes one unit's own address on the far side with the broadcast of the near subnet. The
  // expected set is the near fleet and the first far unit, without the second one.
  const Outcome both =
      Ctl({"scan", "--to", "10.78.1.10", "--to", "10.77.255.255", "--format", "json"});
  ASSERT_EQ(both.exit, 0) << both;
  std::set<std::string> expected = near;
  expected.insert(Mac(m_far[0]));
  EXPECT_EQ(macs(ParseJson(both)), expected) << "one unit's address and the near subnet";

  // The name can only be resolved if the discovery goes to the far subnet, so this shows that --to
  // serves a command as it does a scan. The datagram is looked for in the far simulator's log, not
  // in the near one's.
  const Outcome reboot = Ctl({"reboot", "annex-master", "--to", "10.78.1.255"});
  EXPECT_EQ(reboot.exit, 0) << reboot;
  EXPECT_TRUE(WaitForAction(Env("TESK_E2E_FAR_LOG"), "reboot", Mac(m_far[0])).is_object())
      << "the reboot never reached the unit behind the router";
}

// As the window, teskctl sends its broadcasts by every interface: the units
// of the second segment, which the routing table would never send a
// broadcast to, are found, asked and set, one at 0.0.0.0 among them.
TEST_F(CtlEndToEnd, BothSegmentsOfATwoPortWorkstationAreReached) {
  ASSERT_FALSE(m_far.empty()) << "run with the second segment's fleet";
  const Outcome scan = Ctl({"scan", "--status", "--format", "json"});
  ASSERT_EQ(scan.exit, 0) << scan;
  const Json doc = ParseJson(scan);
  // Both fleets must be there without any --to. The sum also rules out a unit counted once for
  // each interface.
  EXPECT_EQ(doc["units"].size(), m_fleet.size() + m_far.size()) << scan;
  std::vector<SimUnit> all = m_fleet;
  all.insert(all.end(), m_far.begin(), m_far.end());
  for (const SimUnit& u : all) {
    const Json* j = UnitByMac(doc, Mac(u));
    ASSERT_NE(j, nullptr) << Mac(u) << " is not listed\n" << scan;
    EXPECT_EQ((*j)["status"]["syncSourceCode"], u.status.syncSource) << Mac(u);
  }

  const auto lost = std::find_if(m_far.begin(), m_far.end(),
                                 [](const SimUnit& u) { return u.announce.address == 0; });
  ASSERT_NE(lost, m_far.end()) << "the second segment has a unit at 0.0.0.0";
  const Outcome set = Ctl({"set-ntp", Mac(*lost), "--server", "1=10.78.0.9", "--verify"});
  EXPECT_EQ(set.exit, 0) << set;
  EXPECT_EQ(set.out, Mac(*lost) + " " + Utf8(lost->announce.hostName) + ": applied\n") << set;
  const Json line = WaitForAction(Env("TESK_E2E_FAR_LOG"), "set-ntp", Mac(*lost));
  ASSERT_TRUE(line.is_object()) << "the set never reached the second segment";
  EXPECT_EQ(line["broadcast"], true);
}

// The three kinds of selector must lead to the same unit and the same status. A selection that
// fits several units is an error of the call and gives 2, while a name without an answer gives 1.
TEST_F(CtlEndToEnd, ShowFindsOneUnitByMacNameOrAddress) {
  const SimUnit& u = Unit("master-dhcp");
  for (const std::string& selector :
       {Mac(u), std::string("master-dhcp"), Dotted(u.announce.address)}) {
    const Outcome o = Ctl({"show", selector, "--format", "json"});
    ASSERT_EQ(o.exit, 0) << selector << "\n" << o;
    const Json doc = ParseJson(o);
    ASSERT_EQ(doc["units"].size(), 1u) << selector;
    const Json& j = doc["units"][0];
    EXPECT_EQ(j["mac"], Mac(u)) << selector;
    EXPECT_EQ(j["status"]["answered"], true) << selector;
    // The list counts from 0 and the table from 1, so entry 1 here is the ntp2 that the table is
    // searched for below.
    EXPECT_EQ(j["status"]["ntpServers"][1]["address"], "10.77.0.124") << selector;
  }
  const Outcome table = Ctl({"show", "master-dhcp"});
  ASSERT_EQ(table.exit, 0) << table;
  EXPECT_NE(table.out.find("ntp2 on  10.77.0.124"), std::string::npos) << table.out;

  const Outcome several = Ctl({"show", "--match", "*master*"});
  // show takes one unit. The pattern fits at least two, and the message has to name them so that
  // the operator can choose.
  EXPECT_EQ(several.exit, 2) << several;
  EXPECT_NE(several.err.find("master-dhcp"), std::string::npos) << several;
  EXPECT_NE(several.err.find("master-generic"), std::string::npos) << several;
  const Outcome none = Ctl({"show", "no-such-clock"});
  EXPECT_EQ(none.exit, 1) << "a name no unit answers for is a unit that is off\n" << none;
  EXPECT_NE(none.err.find("no-such-clock"), std::string::npos) << none;
}

// Follows one set through its stages: the result line, the datagram in the log, and the unit as a
// new scan finds it.
TEST_F(CtlEndToEnd, SetNetworkWithVerifyIsApplied) {
  const SimUnit& u = Unit("cedar-eth2");
  const Outcome set =
      Ctl({"set-network", "cedar-eth2", "--hostname", "cedar-renamed", "--static", "--ip",
           "10.77.2.99", "--mask", "255.255.255.0", "--gateway", "10.77.2.1", "--verify"});
  EXPECT_EQ(set.exit, 0) << set;
  // The result line still has the name the unit had when it was selected, although the set has
  // just changed it.
  EXPECT_EQ(set.out, Mac(u) + " cedar-eth2: applied\n") << set;
  const Json line = WaitForAction(Log(), "set-network", Mac(u));
  ASSERT_TRUE(line.is_object()) << "the simulator never obeyed the set-network";
  // The datagram has to go to the address from before the set, which is what the loaded fleet
  // still holds. The new one is only in force once the unit has obeyed.
  EXPECT_EQ(line["to"], Dotted(u.announce.address));

  // Selected by its MAC, the one selector this set has not changed.
  const Outcome show = Ctl({"show", Mac(u), "--format", "json"});
  ASSERT_EQ(show.exit, 0) << show;
  const Json j = ParseJson(show)["units"][0];
  EXPECT_EQ(j["hostName"], "cedar-renamed");
  EXPECT_EQ(j["address"], "10.77.2.99");
  EXPECT_EQ(j["subnet"], "255.255.255.0");
  EXPECT_EQ(j["gateway"], "10.77.2.1");

  // A DHCP unit renamed keeps its mode, as the dialog pre-fills it.
  const SimUnit& d = Unit("master-dhcp");
  const Outcome rename =
      Ctl({"set-network", "master-dhcp", "--hostname", "master-renamed", "--verify"});
  EXPECT_EQ(rename.exit, 0) << rename;
  EXPECT_EQ(rename.out, Mac(d) + " master-dhcp: applied\n") << rename;
}

TEST_F(CtlEndToEnd, SetNtpWithVerifyIsAppliedAndTheFullDhcpGuardHolds) {
  const SimUnit& u = Unit("master-dhcp");
  // Names servers 3 and 2 and leaves 1 alone. The reading below must find server 1 with its former
  // address and still enabled, which shows that a set does not clear what it was not given.
  const Outcome set =
      Ctl({"set-ntp", "master-dhcp", "--server", "3=10.77.0.125", "--server", "2=off", "--verify"});
  EXPECT_EQ(set.exit, 0) << set;
  EXPECT_EQ(set.out, Mac(u) + " master-dhcp: applied\n") << set;
  const Outcome show = Ctl({"show", "master-dhcp", "--format", "json"});
  const Json servers = ParseJson(show)["units"][0]["status"]["ntpServers"];
  EXPECT_EQ(servers[0]["address"], "10.77.0.123");
  EXPECT_EQ(servers[0]["enabled"], true);
  EXPECT_EQ(servers[1]["enabled"], false);
  EXPECT_EQ(servers[2]["address"], "10.77.0.125");
  EXPECT_EQ(servers[2]["enabled"], true);

  const SimUnit& full = Unit("birch-full-dhcp");
  const Outcome refused = Ctl({"set-ntp", "birch-full-dhcp", "--server", "1=10.77.0.9"});
  // A refusal that comes from the unit's own mode gives 1 and is a result line on standard output.
  // A call that is wrong in itself gives 2 and writes to standard error.
  EXPECT_EQ(refused.exit, 1) << refused;
  EXPECT_EQ(refused.out, Mac(full) +
                             " birch-full-dhcp: refused: takes its NTP servers from DHCP "
                             "(full DHCP mode)\n")
      << refused;
  // Settled() first makes sure that the log has taken in whatever was sent. Without it, a datagram
  // still on its way would be missed and the case would pass by luck.
  for (const Json& c : Commands(Settled(Log()))) {
    EXPECT_NE(c["units"], Json::array({Mac(full)})) << "sent to the full-DHCP unit: " << c.dump();
  }
}

// Takes the document as `zones get` prints it, edits it, sends it with `zones set` and reads it
// again. Both display forms go through the same steps, and the lengths in the log show which form
// was really sent.
TEST_F(CtlEndToEnd, ZonesGetEditSetRoundTripsInBothForms) {
  struct Case {
    const char* hostName;
    const char* form;
    std::size_t zones;
  };
  for (const Case& c : {Case{"Lobby-Zones", "short", 16}, Case{"World-Wall", "long", 30}}) {
    const Outcome get = Ctl({"zones", "get", c.hostName});
    ASSERT_EQ(get.exit, 0) << c.hostName << "\n" << get;
    Json doc = ParseJson(get);
    EXPECT_EQ(doc["form"], c.form) << c.hostName;
    ASSERT_EQ(doc["zones"].size(), c.zones) << c.hostName;
    EXPECT_EQ(doc["zones"][0]["legend"], "LONDON") << c.hostName;

    // Zone 1 by its code, zone 2 by the name of zone 0's location.
    doc["zones"][1]["location"] = 26;
    // The old name is cleared because it belongs to the old code. With null there, the code alone
    // says which location is meant.
    doc["zones"][1]["locationName"] = nullptr;
    doc["zones"][1]["legend"] = "TOKYO";
    // The other way round: without a code the name has to be looked up. Taking the name from zone
    // 0 gives a known answer, since the reading must then show zone 0's code in zone 2.
    doc["zones"][2].erase("location");
    doc["zones"][2]["locationName"] = doc["zones"][0]["locationName"];
    doc["zones"][2]["calendar"] = true;
    doc["zones"][2].erase("flags");  // the calendar option alone: the other bits stay
    // Only the long form has a hold time to edit, so it is set and compared for that form alone.
    if (doc["form"] == "long") doc["holdTime"] = 12;
    const std::string file = WriteFile(std::string(c.hostName) + ".json", doc.dump(2));

    const Outcome set = Ctl({"zones", "set", c.hostName, file, "--verify"});
    EXPECT_EQ(set.exit, 0) << c.hostName << "\n" << set;
    EXPECT_NE(set.out.find(std::string(c.hostName) + ": applied"), std::string::npos) << set;

    const Outcome again = Ctl({"zones", "get", c.hostName});
    ASSERT_EQ(again.exit, 0) << again;
    const Json now = ParseJson(again);
    EXPECT_EQ(now["zones"][1]["location"], 26) << c.hostName;
    EXPECT_EQ(now["zones"][1]["legend"], "TOKYO") << c.hostName;
    EXPECT_EQ(now["zones"][2]["location"], doc["zones"][0]["location"]) << c.hostName;
    EXPECT_EQ(now["zones"][2]["calendar"], true) << c.hostName;
    if (doc["form"] == "long") {
      EXPECT_EQ(now["holdTime"], 12);
    }
  }
  const Json shortSet = WaitForAction(Log(), "set-zones", Mac(Unit("Lobby-Zones")));
  const Json longSet = WaitForAction(Log(), "set-zones", Mac(Unit("World-Wall")));
  // The two lengths tell the forms apart on the wire: the short set takes 604 bytes, the long one
  // 1052. With 0 as the default, a set that never arrived would fail here only if the lookup gave
  // an object without a length.
  EXPECT_EQ(shortSet.value("length", 0), 604);
  EXPECT_EQ(longSet.value("length", 0), 1052);
}

// The units here take a set and do nothing. --verify must notice this by reading back, give 1, and
// name the field with both the value asked for and the value found.
TEST_F(CtlEndToEnd, SetsAUnitIgnoresAreReportedNotApplied) {
  const std::string stubborn = Mac(Unit("stubborn-master"));
  const Outcome net = Ctl({"set-network", "stubborn-master", "--hostname", "renamed", "--verify"});
  EXPECT_EQ(net.exit, 1) << net;
  EXPECT_EQ(net.out, stubborn +
                         " stubborn-master: not applied: hostName: asked \"renamed\", unit has "
                         "\"stubborn-master\"\n")
      << net;

  const Outcome ntp = Ctl({"set-ntp", "stubborn-master", "--server", "1=10.77.0.9", "--verify"});
  EXPECT_EQ(ntp.exit, 1) << ntp;
  EXPECT_EQ(
      ntp.out,
      stubborn + " stubborn-master: not applied: server 1: asked 10.77.0.9, unit has 10.77.0.123\n")
      << ntp;

  const Outcome get = Ctl({"zones", "get", "stubborn-zones"});
  ASSERT_EQ(get.exit, 0) << get;
  Json doc = ParseJson(get);
  // One legend is changed and the rest left as read, so the message can only be about
  // zones[0].legend.
  doc["zones"][0]["legend"] = "PARIS";
  const Outcome zones =
      Ctl({"zones", "set", "stubborn-zones", WriteFile("stubborn.json", doc.dump()), "--verify"});
  EXPECT_EQ(zones.exit, 1) << zones;
  EXPECT_NE(
      zones.out.find("stubborn-zones: not applied: zones[0].legend: asked \"PARIS\", unit has "
                     "\"LONDON\"\n"),
      std::string::npos)
      << zones;

  // The same sets to a unit that obeys, on the same run of units, apply.
  const Outcome many =
      Ctl({"set-ntp", "obliging-master", "stubborn-master", "--server", "1=10.77.0.9", "--verify"});
  // One unit that did not obey is enough for 1, even though the other one has its own line saying
  // that the set was applied.
  EXPECT_EQ(many.exit, 1) << many;
  EXPECT_NE(many.out.find(Mac(Unit("obliging-master")) + " obliging-master: applied\n"),
            std::string::npos)
      << many;
  EXPECT_NE(many.out.find(stubborn + " stubborn-master: not applied"), std::string::npos) << many;
}

// Silence must end after --timeout and be reported as such. It must not be filled with made-up
// values, and no set may be sent that would need the missing answer.
TEST_F(CtlEndToEnd, AUnitThatNeverAnswersIsReportedAsNotAnswering) {
  const std::string silent = Mac(Unit("silent-master"));
  const auto started = Clock::now();
  const Outcome scan = Ctl({"scan", "--status", "--timeout", "0.5", "--format", "json"});
  // The whole run is timed, with the scan before the status requests. Ten seconds leaves ample
  // room above the half second given for the answers.
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(10)) << "the deadline did not hold";
  EXPECT_EQ(scan.exit, 1) << scan;
  const Json doc = ParseJson(scan);
  ASSERT_EQ(doc["units"].size(), m_fleet.size()) << scan;
  for (const SimUnit& u : m_fleet) {
    const Json* j = UnitByMac(doc, Mac(u));
    ASSERT_NE(j, nullptr) << Mac(u);
    const bool mute = Mac(u) == silent;
    EXPECT_EQ((*j)["status"]["answered"], !mute) << Mac(u);
    // A unit that did not answer has an empty list, not four servers with default values, so a
    // script cannot take silence for a setting.
    EXPECT_EQ((*j)["status"]["ntpServers"].size(), mute ? 0u : 4u) << Mac(u);
    if (!mute) {
      EXPECT_EQ((*j)["status"]["syncSourceCode"], u.status.syncSource) << Mac(u);
    }
  }

  const Outcome show = Ctl({"show", "silent-master", "--timeout", "0.5"});
  EXPECT_EQ(show.exit, 1) << show;
  EXPECT_NE(show.out.find("status: not answering"), std::string::npos) << show;

  // The command names server 1 only and the rest would have to come from the unit's status.
  // Without that answer nothing can be sent, even though --verify was not given.
  const Outcome ntp =
      Ctl({"set-ntp", "silent-master", "--server", "1=10.77.0.9", "--timeout", "0.5"});
  EXPECT_EQ(ntp.exit, 1) << ntp;
  EXPECT_EQ(ntp.out.rfind(silent + " silent-master: not answering", 0), 0u) << ntp;

  // A display that never sends its table: zones get keeps standard output
  // for the document alone.
  const std::string mute = Mac(Unit("mute-zones"));
  const Outcome get = Ctl({"zones", "get", "mute-zones", "--timeout", "0.5"});
  EXPECT_EQ(get.exit, 1) << get;
  EXPECT_EQ(get.out, "") << get;
  EXPECT_EQ(get.err, "teskctl: " + mute + " mute-zones: did not send its zone table\n") << get;
  // The document is empty on purpose: the display's own table is asked for and does not come, so
  // the outcome is about the unit and not about the file.
  const Outcome set =
      Ctl({"zones", "set", "mute-zones", WriteFile("mute.json", "{}"), "--timeout", "0.5"});
  EXPECT_EQ(set.exit, 1) << set;
  EXPECT_EQ(set.out, mute + " mute-zones: not answering: did not send its zone table\n") << set;
  for (const Json& c : Commands(Settled(Log()))) {
    ADD_FAILURE() << "a command was sent: " << c.dump();
  }
}

TEST_F(CtlEndToEnd, UnitsWithoutAnAddressAreAskedOneAtATime) {
  const Outcome scan = Ctl({"scan", "--status", "--format", "json"});
  ASSERT_EQ(scan.exit, 0) << scan;
  const Json doc = ParseJson(scan);
  ASSERT_EQ(doc["units"].size(), m_fleet.size()) << scan;
  for (const SimUnit& u : m_fleet) {
    const Json* j = UnitByMac(doc, Mac(u));
    ASSERT_NE(j, nullptr) << Mac(u);
    EXPECT_EQ((*j)["status"]["syncSourceCode"], u.status.syncSource) << Mac(u);
    EXPECT_EQ((*j)["status"]["ntpServers"][0]["address"], Dotted(u.status.servers[0].address))
        << Mac(u);
  }
  // Each unit at 0.0.0.0 was asked by a broadcast of its own.
  std::set<std::string> askedByBroadcast;
  for (const Json& j : Settled(Log())) {
    // Keeps the status requests that were broadcast. Units with an address are asked directly, so
    // their lines drop out here.
    if (j.value("type", 0) != 49 || !j.value("broadcast", false)) continue;
    // A request that two units took as theirs would have two entries here. One entry means that it
    // was addressed to a single unit, although it went out as a broadcast.
    ASSERT_EQ(j["units"].size(), 1u) << j.dump();
    askedByBroadcast.insert(j["units"][0].get<std::string>());
  }
  EXPECT_EQ(askedByBroadcast,
            (std::set<std::string>{Mac(Unit("lost-gps")), Mac(Unit("lost-ntp"))}));

  const Outcome reboot = Ctl({"reboot", "lost-ntp"});
  EXPECT_EQ(reboot.exit, 0) << reboot;
  const Json line = WaitForAction(Log(), "reboot", Mac(Unit("lost-ntp")));
  ASSERT_TRUE(line.is_object()) << "the reboot never reached the unit";
  EXPECT_EQ(line["broadcast"], true);
}

// The unit sends its name as UTF-8 bytes: they read as its characters in a
// UTF-8 locale, and one character a byte in the C locale, as in the window.
TEST_F(CtlEndToEnd, HostNamesReadInTheOperatorsCharacterSet) {
  struct Case {
    const char* locale;
    const char* hostName;
  };
  for (const Case& c :
       {Case{"C.UTF-8", "M\xC3\xBCnchen-Uhr"}, Case{"C", "M\xC3\x83\xC2\xBCnchen-Uhr"}}) {
    ::setenv("LC_ALL", c.locale, 1);
    // Selected by address, since the reading of the name is what is being tested. For C.UTF-8 the
    // bytes C3 BC are one character. In the C locale they are two, U+00C3 and U+00BC, which the
    // JSON output writes as C3 83 C2 BC.
    const Outcome show = Ctl({"show", "10.77.3.4", "--format", "json"});
    ASSERT_EQ(show.exit, 0) << c.locale << "\n" << show;
    EXPECT_EQ(ParseJson(show)["units"][0]["hostName"], c.hostName) << c.locale;
    // The name as it was just shown must work as a selector in the same locale, so reading and
    // matching have to use the same character set.
    const Outcome byName = Ctl({"show", c.hostName, "--format", "json"});
    EXPECT_EQ(byName.exit, 0) << c.locale << ": selected by that name\n" << byName;
  }
  ::unsetenv("LC_ALL");
}

// Holds the port with a socket of its own and runs a harmless command and a confirmed bulk one.
// Both must end with 2 before anything leaves, and the log is read afterwards to prove it.
TEST_F(CtlEndToEnd, APortHeldElsewhereIsReportedAndNothingIsSent) {
  const int held = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(held, 0);
  sockaddr_in local{};
  // The address is left at zero, so the socket takes the port on every local address. Whichever
  // one teskctl binds to, the port is taken.
  local.sin_family = AF_INET;
  local.sin_port = htons(11110);
  ASSERT_EQ(::bind(held, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"scan"}, {"reboot", "--all", "--yes"}}) {
    const Outcome o = Ctl(args);
    EXPECT_EQ(o.exit, 2) << o;
    EXPECT_EQ(o.err, "teskctl: port 11110 is in use, is Tesk running?\n") << o;
    EXPECT_EQ(o.out, "") << o;
  }
  ::close(held);
  // The marker's discovery is the only datagram that reached the units.
  const auto lines = Settled(Log());
  // The port has been closed by now, which Settled() needs to send its marker. One line is thus
  // the marker alone, and any second line would have been sent while the port was held.
  EXPECT_EQ(lines.size(), 1u) << "sent while the port was held: " << lines.front().dump();
}

// Runs through the ways a command can end without being sent: a dry run, a missing or refused
// confirmation, and bad input. The log is read once after them all, and then the same commands are
// sent for real to show that they would have worked.
TEST_F(CtlEndToEnd, DryRunAndUnconfirmedBulkCommandsSendNoCommand) {
  const SimUnit& cedar = Unit("cedar-eth2");
  const std::vector<std::string> rename = {"set-network", "cedar-eth2", "--hostname", "cedar-dry"};
  std::vector<std::string> dry = rename;
  dry.push_back("--dry-run");
  const Outcome net = Ctl(dry);
  ASSERT_EQ(net.exit, 0) << net;
  const std::string prefix = Mac(cedar) + " cedar-eth2: would send to 10.77.1.23 port 11110, ";
  ASSERT_EQ(net.out.rfind(prefix, 0), 0u) << net;
  // Searches on from the end of the prefix for the colon after the byte count and takes what
  // follows it. The text keeps the newline of the output line, which is why the comparison with
  // the log further down adds one.
  const std::string hex = net.out.substr(net.out.find(": ", prefix.size()) + 2);

  const Outcome reboot = Ctl({"reboot", "--all", "--dry-run"});
  EXPECT_EQ(reboot.exit, 0) << reboot;
  EXPECT_EQ(Lines(reboot.out).size(), m_fleet.size()) << reboot;
  EXPECT_NE(reboot.out.find("16 bytes: 7700"), std::string::npos) << reboot;

  const Outcome ntp = Ctl({"set-ntp", "master-dhcp", "--server", "1=off", "--dry-run"});
  EXPECT_EQ(ntp.exit, 0) << ntp;
  EXPECT_NE(ntp.out.find("320 bytes, broadcast: 3700"), std::string::npos) << ntp;

  const Outcome get = Ctl({"zones", "get", "World-Wall"});
  ASSERT_EQ(get.exit, 0) << get;
  // The document goes back exactly as it was read, so `zones set` must accept what `zones get`
  // prints, and an unedited one still gives a full datagram.
  const Outcome zones =
      Ctl({"zones", "set", "World-Wall", WriteFile("wall.json", get.out), "--dry-run"});
  EXPECT_EQ(zones.exit, 0) << zones;
  EXPECT_NE(zones.out.find("1052 bytes: 4800"), std::string::npos) << zones;

  // Bulk commands that take units off the network need --yes off a terminal.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"reboot", "--all"},
                                               {"firmware-mode", "--model", "master"},
                                               {"set-network", "--match", "master-*", "--dhcp"}}) {
    // Standard input is /dev/null here, so there is nobody to ask. The third command is also bulk
    // by its pattern, and --dhcp could move the units to other addresses.
    const Outcome o = Ctl(args);
    EXPECT_EQ(o.exit, 2) << args[0] << "\n" << o;
    EXPECT_NE(o.err.find("needs --yes; nothing was sent"), std::string::npos) << o;
  }
  // On a terminal the operator is asked, and a no sends nothing.
  const Outcome declined = Ctl({"reboot", "--all"}, false, "n");
  EXPECT_EQ(declined.exit, 2) << declined;
  // The question goes to standard error and gives the number of units, so standard output stays
  // free for results even when the operator is asked.
  EXPECT_NE(declined.err.find("Reboot " + std::to_string(m_fleet.size()) + " units? [y/N]"),
            std::string::npos)
      << declined;
  EXPECT_NE(declined.err.find("nothing was sent"), std::string::npos) << declined;
  EXPECT_EQ(declined.out, "") << declined;
  // Bad input is refused with the argument or the file position at fault.
  const Outcome address = Ctl({"set-network", "cedar-eth2", "--static", "--ip", "10.77.300.1"});
  EXPECT_EQ(address.exit, 2) << address;
  EXPECT_NE(address.err.find("--ip \"10.77.300.1\""), std::string::npos) << address;
  const Outcome file = Ctl(
      {"zones", "set", "World-Wall", WriteFile("bad.json", "{\"zones\": [\n  {\"zone\": 0,}\n]}")});
  EXPECT_EQ(file.exit, 2) << file;
  EXPECT_NE(file.err.find("bad.json: line 2, column "), std::string::npos) << file;
  Json shortDoc = ParseJson(get);
  // One zone fewer than the display has. The document is sound JSON, so only a comparison with the
  // display itself can refuse it.
  shortDoc["zones"].erase(shortDoc["zones"].size() - 1);
  const Outcome count =
      Ctl({"zones", "set", "World-Wall", WriteFile("short.json", shortDoc.dump())});
  EXPECT_EQ(count.exit, 2) << count;
  EXPECT_NE(count.err.find("short.json: "), std::string::npos) << count;

  for (const Json& c : Commands(Settled(Log()))) {
    ADD_FAILURE() << "a command was sent: " << c.dump();
  }

  // Sent for real, the datagram is the one the dry run printed.
  const Outcome real = Ctl(rename);
  // The same arguments as the dry run but without --dry-run. One named unit needs no --yes, unlike
  // the bulk commands above.
  EXPECT_EQ(real.exit, 0) << real;
  const Json line = WaitForAction(Log(), "set-network", Mac(cedar));
  ASSERT_TRUE(line.is_object()) << "the set-network never arrived";
  EXPECT_EQ(line["hex"].get<std::string>() + "\n", hex);

  // A yes on the terminal sends the bulk command to every unit.
  const Outcome confirmed = Ctl({"reboot", "--all"}, false, "y");
  EXPECT_EQ(confirmed.exit, 0) << confirmed;
  EXPECT_EQ(Lines(confirmed.out).size(), m_fleet.size()) << confirmed;
  // The units are looked up by MAC, so the rename just above does not matter. Each one must have a
  // reboot logged for it alone.
  for (const SimUnit& u : m_fleet) {
    EXPECT_TRUE(WaitForAction(Log(), "reboot", Mac(u)).is_object())
        << "no reboot reached " << Mac(u);
  }
}

// A script tells a unit that is off (exit 1) from a selector it got wrong
// (exit 2), and in neither case is anything sent.
TEST_F(CtlEndToEnd, ASelectorNobodyAnswersForIsToldFromAMalformedOne) {
  struct Case {
    std::vector<std::string> args;
    int exit;
    const char* message;
  };
  const Case cases[] = {
      {{"show", "00:1A:2B:00:09:99"}, 1, "teskctl: \"00:1A:2B:00:09:99\" did not answer"},
      {{"reboot", "10.77.9.9"}, 1, "teskctl: \"10.77.9.9\" did not answer"},
      {{"set-ntp", "no-such-clock", "--server", "1=off"},
       1,
       "teskctl: \"no-such-clock\" did not answer"},
      {{"reboot", "--match", "nothing-*", "--yes"},
       1,
       "teskctl: --match \"nothing-*\" matches no unit that answered"},
      {{"show", "10.77.1"}, 2, "teskctl: UNIT \"10.77.1\": not an IPv4 address"},
      {{"set-ntp", "10.77.1.300", "--server", "1=off"},
       2,
       "teskctl: UNIT \"10.77.1.300\": not an IPv4 address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const Outcome o = Ctl(c.args);
    EXPECT_EQ(o.exit, c.exit) << o;
    // Looking backwards from position 0 can only match at the start, so this is a test for a
    // prefix. What follows the message is left open.
    EXPECT_EQ(o.err.rfind(c.message, 0), 0u) << o;
    EXPECT_EQ(o.out, "") << "messages belong on standard error\n" << o;
  }
  for (const Json& c : Commands(Settled(Log()))) ADD_FAILURE() << "sent: " << c.dump();

  // --exclude leaves out what it matches, beside a selection or alone.
  const Outcome scan =
      Ctl({"scan", "--exclude", "master-*", "--exclude", "*zones", "--format", "json"});
  ASSERT_EQ(scan.exit, 0) << scan;
  const Json doc = ParseJson(scan);
  for (const SimUnit& u : m_fleet) {
    const std::string name = Utf8(u.announce.hostName);
    // Repeats the two patterns by hand. `*zones` in small letters is expected to leave out
    // Lobby-Zones, so the match must not depend on case.
    const bool left = name.rfind("master-", 0) == 0 || name == "Lobby-Zones";
    EXPECT_EQ(UnitByMac(doc, Mac(u)) == nullptr, left) << name;
  }
}

// A discovery that cannot leave is no empty network: a network namespace
// of its own, with no interface up, has no way out.
TEST_F(CtlEndToEnd, WithoutANetworkTheDiscoveryIsSaidToHaveFailed) {
  // Run in place of teskctl, this starts it in a new network namespace. Only the child is in
  // there; the simulator and the other cases keep their network.
  const std::vector<std::string> alone = {"/usr/bin/unshare", "--net"};
  for (const std::vector<std::string>& args : {std::vector<std::string>{"scan"},
                                               {"scan", "--format", "json"},
                                               {"show", Mac(Unit("master-dhcp"))},
                                               {"reboot", "--all", "--yes"}}) {
    SCOPED_TRACE(args[0]);
    const Outcome o = Ctl(args, false, nullptr, alone);
    EXPECT_EQ(o.exit, 1) << o;
    // The text is the same for each command and format, and standard output stays empty even with
    // --format json. A script thus gets no document with an empty list that it could take for an
    // empty network.
    EXPECT_EQ(o.err, "teskctl: no network: the discovery could not be sent\n") << o;
    EXPECT_EQ(o.out, "") << o;
  }
  // Where the discovery leaves and nothing answers, the list is empty.
  const Outcome nobody = Ctl({"scan", "--to", "10.77.250.250", "--wait", "0.3"});
  // The counterpart: the discovery could be sent and merely found nobody, which is no error for a
  // scan.
  EXPECT_EQ(nobody.exit, 0) << nobody;
}

// Each is refused before anything is sent: the unit could not hold what
// was asked, or the command would make units clash.
TEST_F(CtlEndToEnd, SetsTheUnitOrTheSetCannotCarryAreRefusedAndNothingIsSent) {
  const Outcome get = Ctl({"zones", "get", "Lobby-Zones"});
  ASSERT_EQ(get.exit, 0) << get;
  const Outcome wallGet = Ctl({"zones", "get", "World-Wall"});
  ASSERT_EQ(wallGet.exit, 0) << wallGet;
  const std::string wall = Mac(Unit("World-Wall"));
  struct Case {
    const char* what;
    // A function and not a finished list, so that the document is edited and written only when its
    // case comes up, and a failure in it falls under that case's trace.
    std::function<std::vector<std::string>()> args;
    // Looked for anywhere in standard error, since a path may come before the file name.
    // Characters count from 1 and zones from 0: in the legend "Köln" the ö is character 2, and the
    // legend belongs to zones[0].
    const char* message;
  };
  const auto document = [this](const Outcome& from, const char* display, const char* name,
                               std::function<void(Json&)> edit) {
    // Keeps a reference to the run and copies of the rest. `get` and `wallGet` live until the end
    // of the case, longer than the table that uses them. Each call parses the run afresh, so one
    // case's edit is not seen by the next.
    return [this, &from, display, name, edit] {
      Json d = ParseJson(from);
      edit(d);
      return std::vector<std::string>{"zones", "set", display, WriteFile(name, d.dump(2))};
    };
  };
  const Case cases[] = {
      {"an 8-bit legend on a short-form display",
       document(get, "Lobby-Zones", "koeln.json",
                [](Json& d) { d["zones"][0]["legend"] = "K\u00f6ln"; }),
       "koeln.json: zones[0].legend: character 2 is above U+007F"},
      {"flag bits the set does not carry",
       document(wallGet, "World-Wall", "flags.json", [](Json& d) { d["zones"][0]["flags"] = 8; }),
       "flags.json: zones[0].flags: the set carries only bits 0 and 1"},
      {"a calendar option against its flags",
       document(wallGet, "World-Wall", "calendar.json",
                [](Json& d) { d["zones"][2]["calendar"] = true; }),
       "calendar.json: zones[2].calendar: true contradicts flags 2"},
      {"another zones per page",
       document(wallGet, "World-Wall", "pages.json", [](Json& d) { d["zonesPerPage"] = 3; }),
       "pages.json: zonesPerPage: read-only: the unit shows 5"},
      {"another display's document",
       document(get, "Lobby-Zones", "other.json", [&wall](Json& d) { d["mac"] = wall; }),
       "other.json: mac: the document is of"},
      {"one host name on several units",
       [] {
         // The pattern fits two units and --yes is given, so it is not the missing confirmation
         // that stops the command but the clash of names.
         return std::vector<std::string>{"set-network", "--match",   "master-*",
                                         "--hostname",  "same-name", "--yes"};
       },
       "teskctl: --hostname would give 2 units one host name; name one unit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = Ctl(c.args());
    EXPECT_EQ(o.exit, 2) << o;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o;
    // Each message must start at the very beginning of standard error, so no progress or warning
    // may come before it.
    EXPECT_EQ(o.err.find(std::string("teskctl: ")), 0u) << o;
  }
  for (const Json& c : Commands(Settled(Log()))) ADD_FAILURE() << "sent: " << c.dump();

  // Copying one display's pages to another is the operator's to ask for.
  Json other = ParseJson(get);
  // Makes the document look like the other display's, as in the refused case above. With
  // --other-unit the same mismatch is accepted and the set goes through.
  other["mac"] = wall;
  other["hostName"] = "World-Wall";
  const Outcome copied = Ctl({"zones", "set", "Lobby-Zones", WriteFile("copy.json", other.dump()),
                              "--other-unit", "--verify"});
  EXPECT_EQ(copied.exit, 0) << copied;
  EXPECT_EQ(copied.out, Mac(Unit("Lobby-Zones")) + " Lobby-Zones: applied\n") << copied;
}

// The MAC alone does not tell these two units apart, so the scan must list them by what else
// differs. A command that is given only the MAC must stop rather than pick one.
TEST_F(CtlEndToEnd, UnitsSharingAMacAreListedApartAndTheMacIsAmbiguous) {
  const std::string mac = Mac(Unit("twin-a"));
  ASSERT_EQ(mac, Mac(Unit("twin-b"))) << "the fleet's twins share a MAC";
  // Heard by the broadcast and at each twin's own address: still two units.
  const Outcome scan = Ctl({"scan", "--to", "10.77.255.255", "--to", "10.77.5.10", "--to",
                            "10.77.5.11", "--format", "json"});
  ASSERT_EQ(scan.exit, 0) << scan;
  // Collects name and address of each unit with the shared MAC. A twin merged into the other would
  // be missing, and one address shown for both would give a different text.
  std::set<std::string> twins;
  const Json listed = ParseJson(scan);
  for (const Json& u : listed["units"]) {
    if (u["mac"] == mac)
      twins.insert(u["hostName"].get<std::string>() + " " + u["address"].get<std::string>());
  }
  EXPECT_EQ(twins, (std::set<std::string>{"twin-a 10.77.5.10", "twin-b 10.77.5.11"})) << scan;
  EXPECT_NE(scan.err.find("teskctl: warning: " + mac + " is announced by units that differ"),
            std::string::npos)
      << scan;

  // The last entry adds --yes: a confirmation does not settle which unit is meant, so the result
  // must be the same 2 with both candidates listed.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"show", mac}, {"reboot", mac}, {"reboot", mac, "--yes"}}) {
    SCOPED_TRACE(args[0] + " " + args.back());
    const Outcome o = Ctl(args);
    EXPECT_EQ(o.exit, 2) << o;
    EXPECT_NE(o.err.find("is ambiguous: 2 units answer for it"), std::string::npos) << o;
    EXPECT_NE(o.err.find("10.77.5.10  twin-a"), std::string::npos) << o;
    EXPECT_NE(o.err.find("10.77.5.11  twin-b"), std::string::npos) << o;
  }
  for (const Json& c : Commands(Settled(Log()))) ADD_FAILURE() << "sent: " << c.dump();

  // Each twin is still named by its address.
  const Outcome one = Ctl({"show", "10.77.5.11", "--format", "json"});
  ASSERT_EQ(one.exit, 0) << one;
  EXPECT_EQ(ParseJson(one)["units"][0]["hostName"], "twin-b");
}

// The unit answers every set with the state it held before it: that echo,
// queued before the read-back's question, is no answer to it.
TEST_F(CtlEndToEnd, AReadBackIsANewQuestionAskedAfterTheSet) {
  const std::string echo = Mac(Unit("echo-master"));
  // Had the echo been taken for the read-back, it would show server 1 with its old address and the
  // run would end as not applied with 1. Exit 0 therefore shows that the later answer was used.
  const Outcome ntp = Ctl({"set-ntp", "echo-master", "--server", "1=10.77.0.9", "--verify"});
  EXPECT_EQ(ntp.exit, 0) << ntp;
  EXPECT_EQ(ntp.out, echo + " echo-master: applied\n") << ntp;

  const Outcome get = Ctl({"zones", "get", "echo-zones"});
  ASSERT_EQ(get.exit, 0) << get;
  Json doc = ParseJson(get);
  // The same trap for the zone table: the echo still holds the old legend, and only a fresh
  // reading has PARIS.
  doc["zones"][0]["legend"] = "PARIS";
  const Outcome zones =
      Ctl({"zones", "set", "echo-zones", WriteFile("echo.json", doc.dump()), "--verify"});
  EXPECT_EQ(zones.exit, 0) << zones;
  EXPECT_EQ(zones.out, Mac(Unit("echo-zones")) + " echo-zones: applied\n") << zones;

  const Outcome net = Ctl({"set-network", "echo-master", "--hostname", "echo-renamed", "--verify"});
  EXPECT_EQ(net.exit, 0) << net;
  EXPECT_EQ(net.out, echo + " echo-master: applied\n") << net;
}

// Back means gone and returned. One unit really restarts and must be reported with the time it
// took. The other keeps answering and must not be called back just because it can be heard.
TEST_F(CtlEndToEnd, RebootWaitBackSaysWhenEachUnitIsBack) {
  const Outcome back =
      Ctl({"reboot", "restarting-master", "--wait-back", "--timeout", "20", "--format", "json"});
  EXPECT_EQ(back.exit, 0) << back;
  const Json doc = ParseJson(back);
  EXPECT_EQ(doc["version"], 1);
  EXPECT_EQ(doc["command"], "reboot");
  ASSERT_EQ(doc["results"].size(), 1u) << back;
  const Json& r = doc["results"][0];
  EXPECT_EQ(r["mac"], Mac(Unit("restarting-master")));
  EXPECT_EQ(r["outcome"], "back") << back;
  // Asserted first, as taking a double from a value that is no number would throw.
  ASSERT_TRUE(r["seconds"].is_number()) << back;
  EXPECT_GT(r["seconds"].get<double>(), 0.0) << back;
  EXPECT_TRUE(WaitForAction(Log(), "reboot", Mac(Unit("restarting-master"))).is_object());

  // A unit that answers throughout has not been seen to restart.
  const Outcome steady = Ctl({"reboot", "steady-master", "--wait-back", "--timeout", "1"});
  // Not seen to restart within the timeout gives 1. It is a finding about the unit, as with a set
  // that was not applied.
  EXPECT_EQ(steady.exit, 1) << steady;
  EXPECT_EQ(steady.out, Mac(Unit("steady-master")) +
                            " steady-master: not back: answered throughout, not seen to restart "
                            "within 1.0 s (--timeout)\n")
      << steady;
  const Outcome dry = Ctl({"reboot", "steady-master", "--wait-back", "--dry-run"});
  // With a dry run no reboot is sent, so there is nothing to wait for, and the two options
  // together are refused as a wrong call.
  EXPECT_EQ(dry.exit, 2) << dry;
}

// One object per unit with what was done and how it went, under the
// versioned schema, for a script to read instead of lines.
TEST_F(CtlEndToEnd, TheResultsOfEveryCommandComeAsJson) {
  const Outcome set = Ctl({"set-ntp", "obliging-master", "stubborn-master", "--server",
                           "1=10.77.0.9", "--verify", "--format", "json"});
  EXPECT_EQ(set.exit, 1) << set;
  const Json doc = ParseJson(set);
  EXPECT_EQ(doc["version"], 1);
  EXPECT_EQ(doc["command"], "set-ntp");
  // Sorted by host name, so the case does not depend on the order of the results. Two entries also
  // prove that both units were reported, since equal names would fall together.
  std::map<std::string, Json> byName;
  for (const Json& r : doc["results"]) byName[r["hostName"].get<std::string>()] = r;
  ASSERT_EQ(byName.size(), 2u) << set;
  EXPECT_EQ(byName["obliging-master"]["outcome"], "applied");
  EXPECT_EQ(byName["obliging-master"]["address"], "10.77.2.10");
  EXPECT_EQ(byName["obliging-master"]["notApplied"], Json::array());
  EXPECT_EQ(byName["stubborn-master"]["outcome"], "not applied");
  EXPECT_EQ(byName["stubborn-master"]["mac"], Mac(Unit("stubborn-master")));
  // The same finding that the text output puts into one line, here split into field, value asked
  // for and value found. The unit that obeyed has an empty list in the same place, not a missing
  // one.
  EXPECT_EQ(byName["stubborn-master"]["notApplied"],
            Json::parse(R"([{"field": "server 1", "asked": "10.77.0.9", "unit": "10.77.0.123"}])"));

  struct Case {
    std::vector<std::string> args;
    int exit;
    const char* outcome;
    const char* reason;  // empty: null
  };
  const Case cases[] = {
      {{"set-ntp", "silent-master", "--server", "1=off", "--timeout", "0.3"},
       1,
       "not answering",
       "never answered a status request, so its servers are unknown"},
      {{"set-network", "obliging-master", "--hostname", "obliging-master"}, 0, "sent", ""},
      {{"firmware-mode", "stubborn-master"}, 0, "sent", ""},
      {{"reboot", "obliging-master", "--dry-run"}, 0, "would send", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::vector<std::string> args = c.args;
    // Appended here so that the table shows only what differs between the cases.
    args.insert(args.end(), {"--format", "json"});
    const Outcome o = Ctl(args);
    EXPECT_EQ(o.exit, c.exit) << o;
    const Json d = ParseJson(o);
    ASSERT_EQ(d["results"].size(), 1u) << o;
    const Json& r = d["results"][0];
    EXPECT_EQ(r["outcome"], c.outcome) << o;
    // An empty text in the table stands for null: the first character is then the terminator, and
    // the expected value is a Json without content.
    EXPECT_EQ(r["reason"], *c.reason ? Json(c.reason) : Json()) << o;
    // Only a dry run lists the datagrams. For a command that was sent or not answered the list is
    // there but empty.
    EXPECT_EQ(r["datagrams"].empty(), std::string(c.outcome) != "would send") << o;
  }
  const Outcome dry = Ctl({"reboot", "obliging-master", "--dry-run", "--format", "json"});
  // Copied out of the parsed document, which is a temporary and gone after this line.
  const Json datagram = ParseJson(dry)["results"][0]["datagrams"][0];
  EXPECT_EQ(datagram["to"], "10.77.2.10");
  EXPECT_EQ(datagram["length"], 16);
  EXPECT_EQ(datagram["hex"].get<std::string>().rfind("7700", 0), 0u) << dry;
}

// Named by MAC or address, a unit is acted on once it has answered: with a
// scan window far beyond the run's deadline, each command still ends, and
// with the one discovery.
TEST_F(CtlEndToEnd, ANamedUnitEndsTheScanOnceItHasAnswered) {
  const SimUnit& u = Unit("master-dhcp");
  // Each call sends a marker of its own through Settled() and counts it too. The first call gives
  // 1 on a fresh log. After the four runs the second gives 1 + 4 + 1 = 6, and the difference of 5
  // is the number of runs and one.
  const auto discoveries = [this] {
    std::size_t n = 0;
    for (const Json& j : Settled(Log())) n += j.value("type", 0) == kDiscover;
    return n;
  };
  const std::size_t before = discoveries();
  // 600 seconds is ten times what Ctl allows, so a run that waited out its window would be killed.
  // The last one also reads back, which must not take a second discovery.
  const std::vector<std::vector<std::string>> runs = {
      {"show", Mac(u), "--wait", "600"},
      {"show", Dotted(u.announce.address), "--wait", "600"},
      {"reboot", Mac(u), "--wait", "600"},
      {"set-ntp", Mac(u), "--server", "4=10.77.0.9", "--verify", "--wait", "600"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const Outcome o = Ctl(args);
    EXPECT_EQ(o.exit, 0) << o;
  }
  // One discovery for each run, and the one of each Settled() marker.
  EXPECT_EQ(discoveries() - before, runs.size() + 1);
}

// A set-network carries a mode and addresses whatever was asked: where the
// unit does not report a mode the set can send back, the operator names it.
TEST_F(CtlEndToEnd, SetNetworkSendsNoModeTheOperatorDidNotGiveOrTheUnitReport) {
  struct Case {
    const char* unit;
    // Expected after the MAC and the name of the unit. It tells why the mode cannot be kept and,
    // for most of the entries, which option would settle it.
    const char* message;
  };
  const Case cases[] = {
      {"mode-three", "it reports IP mode 3, which a set cannot send back; give --dhcp"},
      {"mode-four", "it reports IP mode 4, which a set cannot send back; give --dhcp"},
      {"mode-five", "it reports IP mode 5, which a set cannot send back; give --dhcp"},
      {"old-software", "its software does not report its IP mode; give --dhcp"},
      {"short-announce", "its software does not report its IP mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    const Outcome alone = Ctl({"set-network", c.unit, "--hostname", "renamed"});
    EXPECT_EQ(alone.exit, 2) << alone;
    EXPECT_NE(alone.err.find(Mac(Unit(c.unit)) + " " + c.unit + ": " + c.message),
              std::string::npos)
        << alone;
    // The same command with the mode given. It is a dry run, so the units stay as they are and the
    // log can still be held to contain no command at all.
    const Outcome given =
        Ctl({"set-network", c.unit, "--hostname", "renamed", "--dhcp", "--dry-run"});
    EXPECT_EQ(given.exit, 0) << given;
    EXPECT_NE(given.out.find(": would send to "), std::string::npos) << given;
  }
  for (const Json& c : Commands(Settled(Log()))) ADD_FAILURE() << "sent: " << c.dump();
}

// Two units given one static address: a reply from there could be either's,
// so neither is asked, neither is given the other's status, and no set is
// built from a reply that could be the other unit's.
TEST_F(CtlEndToEnd, UnitsOnOneAddressAreNamedAndNeitherTakesTheOthersReply) {
  const std::string a = Mac(Unit("shared-a"));
  const std::string b = Mac(Unit("shared-b"));
  const Outcome scan = Ctl({"scan", "--status", "--timeout", "0.5", "--format", "json"});
  // Not having a status for each unit gives 1, as it does for a unit that stays silent, although
  // here the units were left alone on purpose.
  EXPECT_EQ(scan.exit, 1) << scan;
  const Json doc = ParseJson(scan);
  for (const std::string& mac : {a, b}) {
    const Json* u = UnitByMac(doc, mac);
    ASSERT_NE(u, nullptr) << mac << "\n" << scan;
    EXPECT_EQ((*u)["address"], "10.77.5.20") << mac;
    EXPECT_EQ((*u)["status"]["answered"], false) << mac;
    EXPECT_EQ((*u)["status"]["ntpServers"], Json::array()) << mac;
    EXPECT_EQ((*u)["addressShared"], true) << mac;
  }
  // The other units must have the field too, and set to false, so that a script can read it
  // without first testing whether it is there.
  for (const Json& u : doc["units"]) {
    if (u["mac"] != a && u["mac"] != b) {
      EXPECT_EQ(u["addressShared"], false) << u.dump();
    }
  }
  EXPECT_NE(scan.err.find("teskctl: warning: one address, several units: 10.77.5.20: " + a +
                          " shared-a, " + b + " shared-b"),
            std::string::npos)
      << scan;

  // Gives server 1 only, so the other three would have to come from the unit's status. With one
  // address for two units that status cannot be trusted to be the right one's, and both are
  // refused.
  const Outcome set = Ctl({"set-ntp", "--match", "shared-*", "--server", "1=10.77.0.200",
                           "--dry-run", "--format", "json"});
  EXPECT_EQ(set.exit, 1) << set;
  const Json results = ParseJson(set)["results"];
  ASSERT_EQ(results.size(), 2u) << set;
  for (const Json& r : results) {
    EXPECT_EQ(r["outcome"], "refused") << r.dump();
    EXPECT_NE(r["reason"].get<std::string>().find("shares its address with another unit"),
              std::string::npos)
        << r.dump();
    EXPECT_EQ(r["datagrams"], Json::array()) << r.dump();
  }
  // Given every server, a set keeps nothing from a reply: it goes to each
  // unit with the operator's values alone, the same servers for both.
  const Outcome given = Ctl({"set-ntp", "--match", "shared-*", "--server", "1=10.77.0.200",
                             "--server", "2=10.77.0.201", "--server", "3=off", "--server", "4=off",
                             "--dry-run", "--format", "json"});
  EXPECT_EQ(given.exit, 0) << given;
  const Json sends = ParseJson(given)["results"];
  ASSERT_EQ(sends.size(), 2u) << given;
  std::vector<std::string> servers;
  for (const Json& r : sends) {
    EXPECT_EQ(r["outcome"], "would send") << r.dump();
    ASSERT_EQ(r["datagrams"].size(), 1u) << r.dump();
    EXPECT_EQ(r["datagrams"][0]["to"], "10.77.5.20") << r.dump();
    // What follows the unit identifier is the servers.
    servers.push_back(r["datagrams"][0]["hex"].get<std::string>().substr(2 * 16));
  }
  EXPECT_EQ(servers[0], servers[1]);
  // shared-a's own servers, in either byte order
  for (const char* held : {"0a4d0065", "65004d0a", "0a4d0066", "66004d0a"}) {
    EXPECT_EQ(servers[0].find(held), std::string::npos) << servers[0];
  }
  for (const Json& j : Settled(Log())) {
    // The commands above were dry runs, so any datagram to this address would be a status request
    // that should have been left out.
    if (j.value("to", "") == "10.77.5.20") ADD_FAILURE() << "asked: " << j.dump();
  }
}

// Announces of ever new MACs while teskctl scans, sent to the workstation's
// own address in its own namespace: the scan keeps the units it may and
// says that it stopped counting.
TEST_F(CtlEndToEnd, AFloodDuringAScanIsCountedNotKept) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(11110);
  to.sin_addr.s_addr = unitwire::Ip(10, 77, 0, 1);
  // Shared with the flooding thread: the case tells it to stop through the first, and the thread
  // reports how far it got through the second.
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> sent{0};
  std::thread flood([&] {
    unitwire::AnnounceFields f;
    f.address = unitwire::Ip(10, 77, 9, 1);
    for (std::uint32_t k = 0; !stop; ++k) {
      // Bytes 2 to 4 take the lower 24 bits of the counter, so a MAC comes round again only after
      // 16,777,216 announces. For k = 258 the bytes are 02 F1 00 01 02 00.
      f.mac = {0x02,
               0xF1,
               static_cast<std::uint8_t>(k >> 16),
               static_cast<std::uint8_t>(k >> 8),
               static_cast<std::uint8_t>(k),
               0};
      f.hostName = "flood-" + std::to_string(k);
      const unitwire::Bytes bytes = unitwire::AnnounceBytes(f);
      // Only announces that went out whole are counted, so the wait below is for real traffic and
      // not for attempts.
      if (::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to) == static_cast<ssize_t>(bytes.size())) {
        ++sent;
      }
    }
  });
  // The flood is under way before the scan begins.
  EXPECT_TRUE(WaitUntil([&] { return sent.load() > 1000; }));
  const Outcome scan = Ctl({"scan", "--wait", "1", "--max-units", "300", "--format", "json"});
  stop = true;
  // The thread uses the socket and the variables above by reference, so it has to be finished
  // before the socket is closed and the function returns.
  flood.join();
  ::close(fd);
  // Failures here print standard error alone, to keep the listing of 300 units out of the message.
  EXPECT_EQ(scan.exit, 0) << scan.err;
  // Exactly the number given to --max-units: the flood brings far more, so fewer would mean that
  // room was left unused.
  EXPECT_EQ(ParseJson(scan)["units"].size(), 300u) << scan.err;
  EXPECT_NE(scan.err.find("teskctl: warning: stopped counting units at 300: "), std::string::npos)
      << scan.err;
  EXPECT_EQ(scan.err.find("cannot tell whether it dropped"), std::string::npos) << scan.err;
}

}  // namespace

// --- Keeping a record of the fleet -----------------------------------------

// The lines of a diff or restore that name one unit, in their order.
std::vector<std::string> LinesOf(const std::string& out, const std::string& mac) {
  // Takes the lines that begin with the given text. A MAC picks a unit's lines from the results,
  // and one case passes the start of a warning together with the MAC to do the same on standard
  // error.
  std::vector<std::string> lines;
  for (const std::string& l : Lines(out)) {
    if (l.rfind(mac, 0) == 0) lines.push_back(l);
  }
  return lines;
}

// Takes a backup, changes four units, and has diff name each change and restore undo it. A diff
// without output before the changes and again after the restore frames the case, so nothing may be
// reported that was not changed here.
TEST_F(CtlEndToEnd, BackupDiffRestoreNameExactlyTheChangesAndPutThemBack) {
  // The name with the byte DF is written as two literals, because the `e` that follows is itself a
  // hex digit and would be read as part of the escape.
  const std::string master = Mac(Unit("master-a")),
                    eight = Mac(Unit("Gie\xDF"
                                     "erei")),
                    wall = Mac(Unit("wall-long")), small = Mac(Unit("wall-short")),
                    silent = Mac(Unit("silent-master")), spare = Mac(Unit("spare-long"));
  const std::string file = Env("TESK_E2E_TMP") + "/fleet.json";
  // The spare is left out, so that it is new since the backup.
  const Outcome backup =
      Ctl({"backup", "--exclude", "spare*", "-o", file, "--timeout", "0.5", "--wait", "1"});
  // One unit without a status is enough for 1, yet the file is written with what was learned, as
  // the reading below shows.
  EXPECT_EQ(backup.exit, 1) << backup;
  EXPECT_EQ(backup.out, "") << backup;
  EXPECT_EQ(backup.err,
            "teskctl: " + silent + " silent-master: incomplete: did not answer for its status\n")
      << backup;
  std::ifstream in(file);
  const Json doc = Json::parse(in, nullptr, false);
  ASSERT_TRUE(doc.is_object()) << "no document in " << file;
  // One less than the fleet, for the spare that was excluded. The silent unit is in the file and
  // has its gap marked under `missing`.
  ASSERT_EQ(doc["units"].size(), m_fleet.size() - 1);
  EXPECT_EQ((*UnitByMac(doc, silent))["missing"], Json::array({"status"}));
  // The unit holds the byte DF, and the document has the same character as UTF-8, which is C3 9F.
  EXPECT_EQ((*UnitByMac(doc, eight))["network"]["hostName"],
            "Gie\xC3\x9F"
            "erei");
  const Json& zones = (*UnitByMac(doc, wall))["zones"];
  EXPECT_EQ(zones["form"], "long");
  EXPECT_EQ(zones["zones"][1]["legend"], "Z\xC3\x9CRICH");
  EXPECT_EQ(zones["zones"][2]["location"], 150);
  EXPECT_EQ((*UnitByMac(doc, small))["zones"]["zones"].size(), 16u);

  // The pattern leaves out the silent unit and the spare, which would each make the diff differ
  // from the backup. What remains must be equal, so exit 0 and no output mean no change.
  const std::vector<std::string> steady = {"diff", file, "--exclude", "s*", "--wait", "1"};
  const Outcome before = Ctl(steady);
  EXPECT_EQ(before.exit, 0) << before;
  EXPECT_EQ(before.out, "") << before;

  // Network, servers (one that was off turned on, and those of a unit that
  // moves, read back where it answers once it is back), zones, an 8-bit
  // legend and a code of 100 and more.
  EXPECT_EQ(Ctl({"set-network", "master-a", "--static", "--ip", "10.77.3.20"}).exit, 0);
  // Follows right after the move to a new address, so the unit has to be found by its name at the
  // new place before it can be set.
  EXPECT_EQ(Ctl({"set-ntp", "master-a", "--server", "1=10.77.0.51"}).exit, 0);
  EXPECT_EQ(Ctl({"set-ntp", eight, "--server", "2=10.77.0.50", "--server", "3=10.77.0.60"}).exit,
            0);
  // The edits start from the table as it is now, so that the diff below shows these fields and no
  // others.
  Json table = ParseJson(Ctl({"zones", "get", "wall-long"}));
  table["zones"][0]["legend"] = "M\xC3\x9CNCHEN";
  table["zones"][2]["location"] = 3;
  table["zones"][2]["locationName"] = nullptr;
  table["holdTime"] = 12;
  EXPECT_EQ(Ctl({"zones", "set", "wall-long", WriteFile("long.json", table.dump())}).exit, 0);
  Json shortTable = ParseJson(Ctl({"zones", "get", "wall-short"}));
  shortTable["zones"][1]["legend"] = "ROMA";
  EXPECT_EQ(Ctl({"zones", "set", "wall-short", WriteFile("short.json", shortTable.dump())}).exit,
            0);

  const Outcome changed = Ctl(steady);
  EXPECT_EQ(changed.exit, 1) << changed;
  const std::string arrow = " \xE2\x86\x92 ";
  const std::string foundry = eight +
                              " Gie\xC3\x9F"
                              "erei: ";
  // The whole output is compared, so the order counts too: unit by unit, and within a unit
  // network, servers, zones. Turning on server 3 gives two lines, for its state and its address;
  // server 2 was on already and gives one.
  std::string expected;
  for (const std::string& line : {
           master + " master-a: network.address: \"10.77.3.10\"" + arrow + "\"10.77.3.20\"",
           master + " master-a: ntp[0].address: \"10.77.0.123\"" + arrow + "\"10.77.0.51\"",
           foundry + "ntp[1].address: \"10.77.0.124\"" + arrow + "\"10.77.0.50\"",
           foundry + "ntp[2].enabled: false" + arrow + "true",
           foundry + "ntp[2].address: \"0.0.0.0\"" + arrow + "\"10.77.0.60\"",
           wall + " wall-long: zones.holdTime: 8" + arrow + "12",
           wall + " wall-long: zones.zones[0].legend: \"LONDON\"" + arrow + "\"M\xC3\x9CNCHEN\"",
           wall + " wall-long: zones.zones[2].location: 150" + arrow + "3",
           small + " wall-short: zones.zones[1].legend: \"PARIS\"" + arrow + "\"ROMA\"",
       }) {
    expected += line + "\n";
  }
  EXPECT_EQ(changed.out, expected) << changed;
  const Outcome asData = Ctl({"diff", file, "--exclude", "s*", "--format", "json"});
  EXPECT_EQ(asData.exit, 1) << asData;
  const Json report = ParseJson(asData);
  EXPECT_EQ(report["same"], false);
  ASSERT_EQ(report["changed"].size(), 4u) << asData;
  // `saved` and `now` hold the value as JSON text, the same text the lines show. An address
  // therefore has its own quotes inside the string.
  EXPECT_EQ(
      report["changed"][0]["differences"][0],
      (Json{{"field", "network.address"}, {"saved", "\"10.77.3.10\""}, {"now", "\"10.77.3.20\""}}));

  // The whole fleet: the silent unit answers the scan but not its status,
  // the spare is new, and a unit of the file is gone.
  Json withGone = doc;
  // A copy of a real unit under a MAC that nobody in the fleet has, so the file lists a unit that
  // cannot answer the scan.
  Json gone = *UnitByMac(doc, master);
  gone["mac"] = "00:1A:2B:00:03:99";
  withGone["units"].push_back(gone);
  const Outcome whole =
      Ctl({"diff", WriteFile("gone.json", withGone.dump(2)), "--timeout", "0.5", "--wait", "1"});
  EXPECT_EQ(whole.exit, 1) << whole;
  EXPECT_EQ(
      LinesOf(whole.out, "00:1A:2B:00:03:99"),
      std::vector<std::string>{
          "00:1A:2B:00:03:99 master-a: not answering: in the backup, did not answer the scan"})
      << whole;
  EXPECT_EQ(LinesOf(whole.out, silent),
            std::vector<std::string>{silent +
                                     " silent-master: incomplete: did not answer for its status"})
      << whole;
  EXPECT_EQ(LinesOf(whole.out, spare),
            std::vector<std::string>{spare + " spare-long: new: answered, not in the backup"})
      << whole;

  // A dry run says what it would send, and sends none of it.
  const Outcome dry = Ctl({"restore", file, "--exclude", "s*", "--dry-run", "--wait", "1"});
  EXPECT_EQ(dry.exit, 0) << dry;
  for (const std::string& mac : {master, eight, wall, small}) {
    EXPECT_NE(dry.out.find(mac), std::string::npos) << dry;
  }
  EXPECT_NE(dry.out.find("would send"), std::string::npos) << dry;
  // The same diff again must give the same text as before the dry run. Any unit that had been
  // changed would alter a line or remove one.
  EXPECT_EQ(Ctl(steady).out, changed.out) << "the dry run changed a unit";

  std::vector<std::string> restore = {"restore",  file,     "--exclude", "s*",
                                      "--verify", "--wait", "1"};
  // A restore can touch many units, so without a terminal it needs --yes like the other bulk
  // commands. The same arguments are used again with it.
  const Outcome unconfirmed = Ctl(restore);
  EXPECT_EQ(unconfirmed.exit, 2) << unconfirmed;
  EXPECT_NE(unconfirmed.err.find("needs --yes; nothing was sent"), std::string::npos)
      << unconfirmed;
  restore.push_back("--yes");
  const Outcome put = Ctl(restore);
  EXPECT_EQ(put.exit, 0) << put;
  for (const std::string& mac : {master, eight, wall, small}) {
    // One line for each unit, even where network and servers were both put back.
    ASSERT_EQ(LinesOf(put.out, mac).size(), 1u) << put;
    EXPECT_NE(LinesOf(put.out, mac)[0].find(": applied"), std::string::npos) << put;
  }
  const Outcome after = Ctl(steady);
  EXPECT_EQ(after.exit, 0) << after;
  EXPECT_EQ(after.out, "") << after;
  // The unit that moved was found again at its saved address.
  const Json net = WaitForAction(Log(), "set-network", master);
  EXPECT_FALSE(net.is_null());

  // What the backup does not hold of a unit is said, not passed over.
  const Outcome lacking =
      Ctl({"restore", file, "silent-master", "--timeout", "0.5", "--wait", "1"});
  // A gap in the backup is a warning and not a failure: what the file does hold is restored, hence
  // 0.
  EXPECT_EQ(lacking.exit, 0) << lacking;
  EXPECT_EQ(LinesOf(lacking.err, "teskctl: warning: " + silent),
            std::vector<std::string>{
                "teskctl: warning: " + silent +
                " silent-master: the backup holds no NTP servers for it, since the saved unit did "
                "not answer for its status: its servers stay as they are"})
      << lacking;
}

// First the restores that must be refused as a whole, then a record on disk that must survive
// failed backups, and last the replacement that works. The log is read before that last step, so
// it must not contain any command up to there.
TEST_F(CtlEndToEnd, RestoreAsPutsAUnitsSettingsOnItsReplacementAndRefusesWhatItCannotTake) {
  const std::string master = Mac(Unit("master-a")), wall = Mac(Unit("wall-long")),
                    small = Mac(Unit("wall-short")), spare = Mac(Unit("spare-long"));
  const std::string file = Env("TESK_E2E_TMP") + "/fleet.json";
  // The 1 comes from the silent unit, as in the case above. This time nothing is excluded, so the
  // file holds the whole fleet.
  EXPECT_EQ(Ctl({"backup", "-o", file, "--timeout", "0.5", "--wait", "1"}).exit, 1);

  const struct {
    const char* name;
    std::vector<std::string> args;
    // The reasons in the order they must appear. All that stands in the way is listed in one go,
    // so the operator does not have to find the obstacles one run at a time.
    std::vector<std::string> refused;
  } cases[] = {
      {"the old unit's static address and name are still live",
       {"--as", wall + "=" + spare},
       {spare + " spare-long: network.address: 10.77.3.30 is held by " + wall + " wall-long",
        spare + " spare-long: network.hostName: \"wall-long\" would be " + wall +
            " wall-long's too"}},
      {"a zone table onto a unit that is not a display",
       {"--as", wall + "=" + master, "--only", "zones"},
       {master + " master-a: zones: the unit is not a time zone display (" +
        (std::string)Json::parse(
            Ctl({"show", "master-a", "--format", "json"}).out)["units"][0]["model"] +
        "), and has no zone table"}},
      {"what the short form cannot carry",
       {"--as", wall + "=" + small, "--only", "zones"},
       {small + " wall-short: zones.zones[1].legend: character 2 is above U+007F, and a "
                "short-form display takes 7-bit legends only",
        small + " wall-short: zones.zones[20]: the unit speaks the short form, which carries 16 "
                "zones",
        small + " wall-short: zones.pageCount: the unit speaks the short form, which carries no "
                "page settings"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"restore", file, "--yes", "--wait", "1"};
    // The case's own options come after the common ones. --yes is among the common ones, so it is
    // the refusal and not a missing confirmation that stops the command.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = Ctl(args);
    EXPECT_EQ(o.exit, 2) << o;
    EXPECT_EQ(o.out, "") << o;
    std::vector<std::string> refused;
    for (const std::string& l : Lines(o.err)) {
      // Reasons are indented by two spaces under a heading that is not. This takes them out and
      // drops the indent, and the heading is looked for on its own below.
      if (l.rfind("  ", 0) == 0) refused.push_back(l.substr(2));
    }
    EXPECT_EQ(refused, c.refused) << o;
    EXPECT_NE(o.err.find("cannot restore; nothing was sent:"), std::string::npos) << o;
  }
  // A hand-edited mistake: one line naming file, unit, field and reason.
  std::ifstream in(file);
  Json edited = Json::parse(in, nullptr, false);
  ASSERT_TRUE(edited.is_object());
  // The letters are Z, U and the mark U+0308, so the third character is the one that does not fit
  // into a byte. The message counts units from 1, so units[2] is unit 3, while zones count from 0.
  edited["units"][2]["zones"]["zones"][1]["legend"] = "ZU\u0308RICH";  // a combining mark
  const std::string bad = WriteFile("edited.json", edited.dump(2));
  const Outcome refused = Ctl({"restore", bad, "--yes", "--wait", "1"});
  EXPECT_EQ(refused.exit, 2) << refused;
  EXPECT_EQ(refused.err, "teskctl: " + bad + ": unit 3 (" + wall +
                             "): zones.zones[1].legend: character 3 is not one byte (U+0000-U+00FF "
                             "stand for the bytes)\n")
      << refused;
  // A backup that cannot be written leaves nothing half written.
  const Outcome unwritten = Ctl({"backup", "-o", Env("TESK_E2E_TMP") + "/none/fleet.json",
                                 "--timeout", "0.5", "--wait", "1"});
  EXPECT_EQ(unwritten.exit, 1) << unwritten;
  EXPECT_EQ(unwritten.out, "") << unwritten;
  EXPECT_NE(
      unwritten.err.find("/none/fleet.json: cannot write beside it: No such file or directory"),
      std::string::npos)
      << unwritten;
  // Nobody answers there: the record on disk is not replaced by an empty one.
  const Outcome nobody = Ctl({"backup", "-o", file, "--to", "10.77.9.9", "--wait", "0.5"});
  EXPECT_EQ(nobody.exit, 1) << nobody;
  EXPECT_EQ(nobody.err, "teskctl: no unit answered the scan; nothing was written\n") << nobody;
  std::ifstream kept(file);
  // The file must still hold the full fleet from the first backup, although the last one was told
  // to write to the same path.
  EXPECT_EQ(Json::parse(kept, nullptr, false)["units"].size(), m_fleet.size());
  for (const Json& c : Commands(Settled(Log()))) {
    ADD_FAILURE() << "a command was sent: " << c.dump();
  }

  // The fresh display of the same model takes the old one's zones and
  // servers; its own address and name stay.
  const Outcome put = Ctl({"restore", file, "--as", wall + "=" + spare, "--only", "zones,ntp",
                           "--verify", "--wait", "1"});
  EXPECT_EQ(put.exit, 0) << put;
  EXPECT_EQ(put.out, spare + " spare-long: applied\n") << put;
  const Json now = ParseJson(Ctl({"zones", "get", "spare-long"}));
  EXPECT_EQ(now["zones"][1]["legend"], "Z\xC3\x9CRICH");
  EXPECT_EQ(now["zones"][2]["location"], 150);
  // A zone beyond the 16 of the short form, which shows that the whole long table was carried
  // over, as does the page count.
  EXPECT_EQ(now["zones"][20]["legend"], "TOKYO");
  EXPECT_EQ(now["pageCount"], 2);
}

}  // namespace tesk::test
