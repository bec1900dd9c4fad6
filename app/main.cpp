// SPDX-License-Identifier: MIT

// The program's entry point: the command line is answered before the
// toolkit starts, so --help, --version and a faulty line need no display.
#include <wx/app.h>

#include <iostream>

#include "app/command_line.h"

int main(int argc, char** argv) {
  // As the toolkit's own entry point does.
  wxDISABLE_DEBUG_SUPPORT();
  if (std::optional<int> status = tesk::AnswerCommandLine(argc, argv, std::cout, std::cerr)) {
    return *status;
  }
  return wxEntry(argc, argv);
}
