// SPDX-License-Identifier: MIT

// A document the operator names, read on every system: every byte as it is
// in the file (a C runtime's text mode would turn each CR LF into a line
// feed and stop at a Ctrl-Z), and each fault one line naming the file and
// why. Each system's own faults are in its own suite
// (command_line_posix_test, tests/windows).
#include "ctl/input_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace tesk::ctl {
namespace {

using test::ScratchFolder;

// A path as a message shows it: a backslash (Windows's separator) escaped,
// as in everything teskctl writes of what it was given.
std::string Shown(const std::string& path) {
  std::string shown;
  for (const char c : path) shown += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return shown;
}

TEST(InputFile, EachFaultIsOneLineNamingTheFileAndWhy) {
  ScratchFolder scratch;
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
  ScratchFolder scratch;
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
