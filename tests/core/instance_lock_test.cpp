#include "app/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
  std::string MakeFile(const std::string& name) {
    const std::string p = m_path + "/" + name;
    if (FILE* f = std::fopen(p.c_str(), "w")) std::fclose(f);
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

TEST(InstanceLockDirectory, RefusesADirectoryItCannotWriteIn) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write in any directory";
  ScratchDir scratch;
  const std::string readOnly = scratch.MakeDir("read-only", 0500);
  EXPECT_EQ(tesk::InstanceLockDirectory(readOnly.c_str()).utf8_string(), "");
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
