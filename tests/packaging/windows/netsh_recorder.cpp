// SPDX-License-Identifier: MIT

// Takes netsh.exe's place in a test's own Wine prefix. Wine's netsh does
// nothing and answers every command, even a wrong one, with success, so the
// test cannot ask it which firewall rules exist; this one writes down what
// it was asked instead. Each call appends one line to the file named by
// NETSH_RECORD (a Windows path): its arguments after the program's name,
// separated by tabs, in UTF-8; then, tab-separated too, the program's own
// path as it was started, on a line of its own starting "program".
// With NETSH_FAIL=WORD set, a call whose arguments include WORD fails with
// exit status 1 and a message, as netsh does when it cannot make a rule.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) {
    return {};
  }
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<size_t>(size) - 1);
  return out;
}

std::wstring Environment(const wchar_t* name) {
  wchar_t value[4096];
  const DWORD length = GetEnvironmentVariableW(name, value, 4096);
  if (length == 0 || length >= 4096) {
    return {};
  }
  return std::wstring(value, length);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring record = Environment(L"NETSH_RECORD");
  if (record.empty()) {
    std::fputs("netsh recorder: NETSH_RECORD is not set\n", stderr);
    return 2;
  }
  const std::wstring fail = Environment(L"NETSH_FAIL");
  std::string line;
  bool failing = false;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) {
      line += '\t';
    }
    line += Utf8(argv[i]);
    if (!fail.empty() && fail == argv[i]) {
      failing = true;
    }
  }
  line += "\nprogram\t" + Utf8(argv[0]) + "\n";

  HANDLE file = CreateFileW(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fputs("netsh recorder: cannot open NETSH_RECORD\n", stderr);
    return 2;
  }
  DWORD written = 0;
  const BOOL wrote =
      WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  if (!wrote || written != line.size()) {
    return 2;
  }
  if (failing) {
    std::puts("The rule could not be made.");
    return 1;
  }
  std::puts("Ok.");
  return 0;
}
