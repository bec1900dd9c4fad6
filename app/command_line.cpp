// SPDX-License-Identifier: MIT

#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <string_view>

#include "app/version.h"

namespace tesk {

namespace {

// The status a faulty command line ends the program with, as by convention.
constexpr int kUsageStatus = 2;

enum class Kind { kHelp, kVersion, kToolkit };

struct Option {
  char shortName;          // '\0' when the option has none
  std::string_view name;   // the long name, without the dashes
  std::string_view value;  // the value's name, empty for a flag
  Kind kind;
  std::string_view description;
};

// Every option the program accepts. The toolkit's entries are the ones that
// work in this program: GTK's --name, for one, is left out because the
// program sets its own name for the desktop to match.
constexpr std::array kOptions{
    Option{'h', "help", "", Kind::kHelp, "Print this help and exit."},
    Option{'\0', "version", "", Kind::kVersion, "Print the version and exit."},
    Option{'\0', "verbose", "", Kind::kToolkit, "Log the toolkit's verbose messages."},
    Option{'\0', "display", "DISPLAY", Kind::kToolkit, "Open the window on the X display DISPLAY."},
    Option{'\0', "class", "CLASS", Kind::kToolkit,
           "Use CLASS as the class part of the window's WM_CLASS."},
    Option{'\0', "gtk-module", "MODULES", Kind::kToolkit,
           "Load the GTK modules MODULES, a colon-separated list."},
    Option{'\0', "g-fatal-warnings", "", Kind::kToolkit, "Make GTK warnings fatal, for debugging."},
};

const Option* FindLong(std::string_view name) {
  auto it = std::find_if(kOptions.begin(), kOptions.end(),
                         [name](const Option& o) { return o.name == name; });
  return it == kOptions.end() ? nullptr : &*it;
}

const Option* FindShort(char name) {
  auto it = std::find_if(kOptions.begin(), kOptions.end(),
                         [name](const Option& o) { return o.shortName == name; });
  return it == kOptions.end() ? nullptr : &*it;
}

// The option as the usage shows it: "-h, --help", "--display=DISPLAY".
std::string Label(const Option& o) {
  std::string label;
  if (o.shortName != '\0') label = std::string{'-', o.shortName} + ", ";
  label += "--";
  label += o.name;
  if (!o.value.empty()) {
    label += '=';
    label += o.value;
  }
  return label;
}

CommandLineVerdict Refusal(std::string problem) {
  return {CommandLineAction::kRefuse, std::move(problem)};
}

}  // namespace

CommandLineVerdict ReadCommandLine(const std::vector<std::string>& args) {
  bool help = false;
  bool version = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // Nothing may follow: the program takes no arguments of its own.
      if (i + 1 < args.size()) return Refusal("unexpected argument '" + args[i + 1] + "'");
      break;
    }
    const Option* option = nullptr;
    std::string_view value;
    bool hasValue = false;
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      std::string_view rest = std::string_view(arg).substr(2);
      size_t eq = rest.find('=');
      option = FindLong(rest.substr(0, eq));
      if (option == nullptr) return Refusal("unrecognised option '" + arg + "'");
      if (eq != std::string_view::npos) {
        hasValue = true;
        value = rest.substr(eq + 1);
      }
    } else if (arg.size() == 2 && arg[0] == '-' && arg[1] != '-') {
      option = FindShort(arg[1]);
      if (option == nullptr) return Refusal("unrecognised option '" + arg + "'");
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return Refusal("unrecognised option '" + arg + "'");
    } else {
      return Refusal("unexpected argument '" + arg + "'");
    }

    const std::string dashed = "--" + std::string(option->name);
    if (option->value.empty()) {
      if (hasValue) return Refusal("option '" + dashed + "' takes no value");
    } else {
      // The toolkit also takes the value as the next argument.
      if (!hasValue && i + 1 < args.size()) value = args[++i];
      if (value.empty()) return Refusal("option '" + dashed + "' needs a value");
    }
    help = help || option->kind == Kind::kHelp;
    version = version || option->kind == Kind::kVersion;
  }
  if (help) return {CommandLineAction::kHelp, {}};
  if (version) return {CommandLineAction::kVersion, {}};
  return {CommandLineAction::kStart, {}};
}

std::string UsageText() {
  size_t width = 0;
  for (const Option& o : kOptions) width = std::max(width, Label(o).size());
  std::string text =
      "Usage: tesk [OPTION]...\n"
      "Find and configure the clock units on the local network.\n"
      "\n"
      "Options:\n";
  for (const Option& o : kOptions) {
    std::string label = Label(o);
    text += "  " + label + std::string(width - label.size() + 2, ' ');
    text += o.description;
    text += '\n';
  }
  return text;
}

std::string VersionText() { return std::string("tesk ") + kVersion + "\n"; }

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  CommandLineVerdict verdict = ReadCommandLine(args);
  switch (verdict.action) {
    case CommandLineAction::kStart:
      return std::nullopt;
    case CommandLineAction::kHelp:
      out << UsageText() << std::flush;
      return out ? 0 : 1;
    case CommandLineAction::kVersion:
      out << VersionText() << std::flush;
      return out ? 0 : 1;
    case CommandLineAction::kRefuse:
      err << "tesk: " << verdict.problem << "\n" << UsageText() << std::flush;
      return kUsageStatus;
  }
  return kUsageStatus;
}

}  // namespace tesk
