// SPDX-License-Identifier: MIT

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/version.h"

namespace {

using tesk::CommandLineAction;

// The arguments come without the program name. A fault outranks help, help outranks version, and a
// line with none of these starts the window.
TEST(ReadCommandLine, SortsEachLineIntoStartHelpVersionOrRefusal) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    CommandLineAction action;
    // Other actions leave this empty, and the verdict's own text must then be empty too.
    const char* problem;  // for a refusal: what it must say
  };
  // An option's value is consumed before it is judged, so --class --help starts the window with
  // --help as the class. Options must be written in full: --vers is refused, not completed to
  // --version. An empty value counts as missing in both forms.
  const std::vector<Case> cases = {
      {"nothing", {}, CommandLineAction::kStart, ""},
      {"long help", {"--help"}, CommandLineAction::kHelp, ""},
      {"short help", {"-h"}, CommandLineAction::kHelp, ""},
      {"version", {"--version"}, CommandLineAction::kVersion, ""},
      {"help beats version", {"--version", "--help"}, CommandLineAction::kHelp, ""},
      {"help among toolkit options", {"--verbose", "--help"}, CommandLineAction::kHelp, ""},
      // The toolkit's options start the window; their values in either form.
      {"display joined", {"--display=:1"}, CommandLineAction::kStart, ""},
      {"display apart", {"--display", ":1"}, CommandLineAction::kStart, ""},
      {"class apart", {"--class", "Clocks"}, CommandLineAction::kStart, ""},
      {"the value may look like an option", {"--class", "--help"}, CommandLineAction::kStart, ""},
      {"all toolkit options",
       {"--verbose", "--display=:0", "--class=C", "--gtk-module=m", "--g-fatal-warnings"},
       CommandLineAction::kStart,
       ""},
      {"an empty end of options", {"--"}, CommandLineAction::kStart, ""},
      // A fault anywhere refuses the line, even beside --help.
      {"unknown long", {"--bogus"}, CommandLineAction::kRefuse, "unrecognised option '--bogus'"},
      {"unknown after help", {"--help", "--bogus"}, CommandLineAction::kRefuse, "'--bogus'"},
      {"unknown short", {"-x"}, CommandLineAction::kRefuse, "unrecognised option '-x'"},
      {"short cluster", {"-hv"}, CommandLineAction::kRefuse, "unrecognised option '-hv'"},
      {"prefix of an option", {"--vers"}, CommandLineAction::kRefuse, "'--vers'"},
      {"left out by design", {"--name=x"}, CommandLineAction::kRefuse, "'--name=x'"},
      {"a lone dash", {"-"}, CommandLineAction::kRefuse, "unexpected argument '-'"},
      {"an argument", {"units.json"}, CommandLineAction::kRefuse, "unexpected argument"},
      {"an argument after --", {"--", "x"}, CommandLineAction::kRefuse, "unexpected argument 'x'"},
      {"a value for a flag", {"--version=2"}, CommandLineAction::kRefuse, "takes no value"},
      {"display without value",
       {"--display"},
       CommandLineAction::kRefuse,
       "option '--display' needs a value"},
      {"display with empty value", {"--display="}, CommandLineAction::kRefuse, "needs a value"},
      {"class with empty value apart",
       {"--class", ""},
       CommandLineAction::kRefuse,
       "needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tesk::CommandLineVerdict verdict = tesk::ReadCommandLine(c.args);
    EXPECT_EQ(verdict.action, c.action);
    if (c.action == CommandLineAction::kRefuse) {
      // The row's text need only occur somewhere in the message. An empty string would be found in
      // any message, so each refusal row must name some text.
      EXPECT_NE(verdict.problem.find(c.problem), std::string::npos) << verdict.problem;
    } else {
      EXPECT_EQ(verdict.problem, "");
    }
  }
}

TEST(AnswerCommandLine, WritesEachAnswerToItsStreamWithItsStatus) {
  struct Case {
    const char* name;
    // Here the program name comes first, as main receives it. The vector has no closing null
    // pointer, so the arguments must be read by their count.
    std::vector<const char*> argv;
    int status;  // -1: the toolkit starts
    std::string out;
    std::string err;
  };
  const std::string usage = tesk::UsageText();
  // Help and version go to the output stream with status 0. A refusal goes to the error stream
  // with status 2 and the usage after it, and leaves the output empty for whatever reads it.
  const std::vector<Case> cases = {
      {"version", {"tesk", "--version"}, 0, std::string("tesk ") + tesk::kVersion + "\n", ""},
      {"help", {"tesk", "--help"}, 0, usage, ""},
      {"bogus", {"tesk", "--bogus"}, 2, "", "tesk: unrecognised option '--bogus'\n" + usage},
      {"start", {"tesk", "--display", ":7"}, -1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    std::ostringstream err;
    const std::optional<int> status =
        tesk::AnswerCommandLine(static_cast<int>(c.argv.size()), c.argv.data(), out, err);
    // An empty optional tells the caller to go on and start the toolkit; -1 stands for it since no
    // answer in the table uses that status.
    EXPECT_EQ(status.value_or(-1), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

TEST(AnswerCommandLine, FailsWhenTheAnswerCannotBeWritten) {
  // As `tesk --version >&-`: a version nobody could read is no success.
  std::ostringstream out;
  std::ostringstream err;
  // A stream in this state drops what is written to it without raising an error by default, so the
  // failure shows only if the stream's state is checked after writing. Status 1 keeps it apart
  // from the 2 of a refused line.
  out.setstate(std::ios::badbit);
  const char* argv[] = {"tesk", "--version"};
  EXPECT_EQ(tesk::AnswerCommandLine(2, argv, out, err).value_or(-1), 1);
}

TEST(UsageText, ListsEveryOptionOnceInAlignedColumns) {
  const std::string usage = tesk::UsageText();
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(usage.rfind("Usage: tesk [OPTION]...\n", 0), 0u) << usage;
  // Each option line: two spaces, the label, two or more spaces, a sentence;
  // every description starts in the same column.
  std::istringstream lines(usage);
  std::string line;
  std::vector<std::string> labels;
  size_t column = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("  -", 0) != 0) continue;
    // The search starts behind the indent, which is itself two spaces. A label may hold single
    // spaces: "-h, --help" starts at 2 and is 10 long, so the gap is found at 12 and the label is
    // cut out whole.
    const size_t gap = line.find("  ", 2);
    ASSERT_NE(gap, std::string::npos) << line;
    const size_t text = line.find_first_not_of(' ', gap);
    // Zero means no option line has been seen yet; a real column lies behind the label and cannot
    // be 0. The first option line sets the column for the others.
    if (column == 0) column = text;
    EXPECT_EQ(text, column) << line;
    EXPECT_EQ(line.back(), '.') << line;
    labels.push_back(line.substr(2, gap - 2));
  }
  // The order counts as well as the names, and a label listed twice would make the lists differ. A
  // new option needs its line here, in the place where the usage text shows it.
  const std::vector<std::string> expected = {"-h, --help",        "--version",
                                             "--verbose",         "--display=DISPLAY",
                                             "--class=CLASS",     "--gtk-module=MODULES",
                                             "--g-fatal-warnings"};
  EXPECT_EQ(labels, expected);
}

}  // namespace
