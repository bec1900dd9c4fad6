// SPDX-License-Identifier: MIT

#include "app/instance_lock.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

// A scratch directory of the test's own, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/tesk-lock-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made) m_path = made;
  }
  ~ScratchDir() {
    for (const std::string& p : m_made) ::remove(p.c_str());
    if (!m_path.empty()) ::rmdir(m_path.c_str());
  }
  const std::string& path() const { return m_path; }

  std::string MakeDir(const std::string& name, mode_t mode) {
    const std::string p = m_path + "/" + name;
    ::mkdir(p.c_str(), mode);
    ::chmod(p.c_str(), mode);
    m_made.insert(m_made.begin(), p);
    return p;
  }
  std::string MakeFile(const std::string& name, mode_t mode = 0600) {
    const std::string p = m_path + "/" + name;
    if (FILE* f = std::fopen(p.c_str(), "w")) std::fclose(f);
    ::chmod(p.c_str(), mode);
    m_made.insert(m_made.begin(), p);
    return p;
  }
  // A name that is to be removed with the rest, whatever is made there.
  std::string Forget(const std::string& name) {
    const std::string p = m_path + "/" + name;
    m_made.insert(m_made.begin(), p);
    return p;
  }

 private:
  std::string m_path;
  std::vector<std::string> m_made;
};

TEST(InstanceLockDirectory, UsesTheRuntimeDirectoryOnlyWhenItIsUsable) {
  ScratchDir scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string runtime = scratch.MakeDir("runtime", 0700);
  const std::string file = scratch.MakeFile("not-a-directory");

  struct Case {
    const char* name;
    const char* value;  // XDG_RUNTIME_DIR, null when unset
    std::string expected;
  };
  const std::string withSlash = runtime + "/";
  const std::string missing = scratch.path() + "/missing";
  const std::vector<Case> cases = {
      {"unset", nullptr, ""},
      {"empty", "", ""},
      {"relative", "runtime", ""},
      {"missing directory", missing.c_str(), ""},
      {"a file", file.c_str(), ""},
      {"usable directory", runtime.c_str(), runtime},
      {"usable directory with a trailing slash", withSlash.c_str(), withSlash},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tesk::InstanceLockDirectory(c.value).utf8_string(), c.expected) << c.name;
  }
}

// The unprivileged user the root-run suite becomes: root may write in any
// directory and read any file, so what a user cannot do shows only as a user.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Runs `body` as an unprivileged user: in a child that drops root first when
// run as root, otherwise in this process. Returns what the body found wrong,
// one line each; empty when every check held.
std::string AsUnprivilegedUser(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  const tesk::test::ChildOutcome outcome = tesk::test::RunInChild([&](std::string* found) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) {
      *found = std::string("cannot become the unprivileged user: ") + std::strerror(errno);
    } else if (::geteuid() == 0) {
      *found = "still root";
    } else {
      *found = body();
    }
    return 0;
  });
  return outcome.said + outcome.Abnormal();
}

// Gives a scratch path to the unprivileged user (a no-op when not root).
void GiveAway(const std::string& path) {
  if (::geteuid() == 0) (void)!::chown(path.c_str(), kNobody, kNoGroup);
}

std::string Expect(const std::string& what, const std::string& got, const std::string& expected) {
  return got == expected ? "" : what + ": got \"" + got + "\", expected \"" + expected + "\"\n";
}

TEST(InstanceLockDirectory, RefusesADirectoryItCannotWriteIn) {
  ScratchDir scratch;
  ASSERT_FALSE(scratch.path().empty());
  ::chmod(scratch.path().c_str(), 0755);  // the unprivileged user may look inside
  const std::string readOnly = scratch.MakeDir("read-only", 0500);
  const std::string own = scratch.MakeDir("own", 0700);
  GiveAway(readOnly);
  GiveAway(own);
  EXPECT_EQ(AsUnprivilegedUser([&] {
              return Expect("read-only",
                            tesk::InstanceLockDirectory(readOnly.c_str()).utf8_string(), "") +
                     // The same user's writable directory is taken: the refusal
                     // above is for the permission, not the place.
                     Expect("own", tesk::InstanceLockDirectory(own.c_str()).utf8_string(), own);
            }),
            "");
}

TEST(InstanceLockPath, IsTheDirectoryAndTheNameOrTheHome) {
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  struct Case {
    const char* directory;
    std::string expected;
  };
  const Case cases[] = {
      {"/run/user/1000", "/run/user/1000/Tesk"},
      {"/run/user/1000/", "/run/user/1000/Tesk"},
      {"", std::string(home) + (std::string(home).back() == '/' ? "" : "/") + "Tesk"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tesk::InstanceLockPath(c.directory, "Tesk").utf8_string(), c.expected)
        << "\"" << c.directory << "\"";
  }
}

TEST(InstanceLockProblem, SaysWhatStandsInTheLocksWay) {
  ScratchDir scratch;
  ASSERT_FALSE(scratch.path().empty());
  ::chmod(scratch.path().c_str(), 0755);
  const std::string folder = scratch.MakeDir("folder", 0700);
  const std::string shared = scratch.MakeFile("shared", 0644);
  const std::string fine = scratch.MakeFile("fine", 0600);
  const std::string socketPath = scratch.Forget("socket");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  const std::string missingFolder = scratch.path() + "/missing";

  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {folder, "a folder of that name is in its place"},
      {socketPath, "something other than a plain file is in its place"},
      {shared, "others may read or change it (it must be readable and writable by its owner only)"},
      {fine, "the toolkit could not take it"},
      {scratch.path() + "/not-yet", "it could not be made"},
      {missingFolder + "/Tesk",
       "no file can be made in \"" + missingFolder + "\": No such file or directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tesk::InstanceLockProblem(c.path).utf8_string(), c.expected) << c.path;
  }
  EXPECT_EQ(tesk::InstanceCheckOffMessage(folder).utf8_string(),
            "The check that stops a second copy of Tesk is off: the lock file \"" + folder +
                "\" cannot be used (a folder of that name is in its place).\n\nTesk works as "
                "usual, but it cannot stop a second copy from being started in this logon.");

  // What only a user without privilege meets: a lock of someone else's, one
  // it cannot read, and a folder it cannot write in.
  const std::string readOnlyFolder = scratch.MakeDir("read-only", 0555);
  const std::string theirs = scratch.MakeFile("theirs", 0600);
  const std::string unreadable = scratch.MakeFile("unreadable", 0000);
  GiveAway(readOnlyFolder);
  GiveAway(unreadable);
  if (::geteuid() != 0) GTEST_SKIP() << "the rest needs a file of another user's: run as root";
  EXPECT_EQ(AsUnprivilegedUser([&] {
              return Expect("theirs", tesk::InstanceLockProblem(theirs).utf8_string(),
                            "it belongs to another user") +
                     Expect("unreadable", tesk::InstanceLockProblem(unreadable).utf8_string(),
                            "Permission denied") +
                     Expect("read-only folder",
                            tesk::InstanceLockProblem(readOnlyFolder + "/Tesk").utf8_string(),
                            "no file can be made in \"" + readOnlyFolder + "\": Permission denied");
            }),
            "");
}

TEST(InstanceLockDirectory, ReadsTheEnvironment) {
  ScratchDir scratch;
  const std::string runtime = scratch.MakeDir("runtime", 0700);
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedValue = saved ? saved : "";

  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(tesk::InstanceLockDirectory().utf8_string(), runtime);
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(tesk::InstanceLockDirectory().utf8_string(), "");

  if (saved) ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
}

}  // namespace
