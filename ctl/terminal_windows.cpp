// SPDX-License-Identifier: MIT

// Windows.h before the runtime's own.
// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
// clang-format on

#include "ctl/terminal.h"

namespace tesk::ctl {
namespace {

// The console behind a stream; null when the stream goes to a file, a pipe
// or the null device (which the runtime's own check takes for a terminal).
HANDLE ConsoleOf(std::FILE* stream) {
  const intptr_t raw = ::_get_osfhandle(::_fileno(stream));
  if (raw == -1) return nullptr;
  const HANDLE handle = reinterpret_cast<HANDLE>(raw);
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

void TakeEscapes(std::FILE* stream) {
  const HANDLE console = ConsoleOf(stream);
  DWORD mode = 0;
  if (console == nullptr || !::GetConsoleMode(console, &mode)) return;
  // A console too old for the escapes refuses; the progress line then
  // shows them as they are, which is all such a console can do.
  ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

}  // namespace

void PrepareTerminal() {
  // What teskctl writes is UTF-8 with line feeds, as on every other system;
  // the console is told to read it so, and a file or pipe gets the same bytes.
  ::SetConsoleOutputCP(CP_UTF8);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  TakeEscapes(stdout);
  TakeEscapes(stderr);
}

bool IsTerminal(std::FILE* stream) { return ConsoleOf(stream) != nullptr; }

}  // namespace tesk::ctl
