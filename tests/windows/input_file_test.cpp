// SPDX-License-Identifier: MIT

// A document the operator names, read on Windows: every byte as it is in
// the file (the C runtime's text mode would turn each CR LF into a line
// feed and stop at a Ctrl-Z), and each fault one line naming the file and
// why. Linux's cases add those of its own file system
// (command_line_posix_test).
#include "ctl/input_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tesk::ctl {
namespace {

// A folder of its own for the files a case reads, removed afterwards.
class Scratch {
 public:
  Scratch() {
    const std::string name = "teskctl-input-" + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(::GetTickCount64());
    m_dir = (std::filesystem::temp_directory_path() / name).string();
    std::filesystem::create_directory(m_dir);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  std::string Path(const std::string& name) const { return m_dir + "\\" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }

 private:
  std::string m_dir;
};

// A path as a message shows it: a backslash escaped, as every one teskctl
// writes of what it was given.
std::string Shown(const std::string& path) {
  std::string shown;
  for (const char c : path) shown += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return shown;
}

TEST(InputFile, EachFaultIsOneLineNamingTheFileAndWhy) {
  Scratch scratch;
  std::filesystem::create_directory(scratch.Path("folder"));
  const std::string huge = scratch.Write("huge.json", "");
  std::filesystem::resize_file(huge, kMaxInputBytes + 1);
  struct Case {
    const char* what;
    std::string path;
    std::string message;  // the whole fault
  };
  const std::vector<Case> cases = {
      {"missing", scratch.Path("none.json"),
       Shown(scratch.Path("none.json")) + ": cannot be read: there is no such file"},
      {"a directory", scratch.Path("folder"),
       Shown(scratch.Path("folder")) + ": cannot be read: a directory, not a document"},
      {"larger than any document", huge,
       Shown(huge) + ": cannot be read: larger than 16 MiB, more than any document holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "left over";
    EXPECT_EQ(ReadInputFile(c.path, &text), c.message);
  }
}

TEST(InputFile, ReadsEveryByteOfAFile) {
  Scratch scratch;
  std::string bytes = "{\"zones\": []}\r\n";
  bytes += std::string(1, '\0') + "\x1A\xFF\r\n";  // a Ctrl-Z, and a line end kept as it is
  bytes += std::string(200000, 'x');               // more than one read
  struct Case {
    const char* what;
    std::string content;
  };
  const Case cases[] = {{"empty", ""}, {"binary and long", bytes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = scratch.Write("doc.json", c.content);
    std::string text = "left over";
    EXPECT_EQ(ReadInputFile(path, &text), "");
    EXPECT_EQ(text, c.content);
  }
}

}  // namespace
}  // namespace tesk::ctl
