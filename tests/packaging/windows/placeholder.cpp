// SPDX-License-Identifier: MIT

// A stand-in for tesk.exe or teskctl.exe, for testing the zip and the
// installer before the real programs are built: a 64-bit Windows program
// that carries its name (PLACEHOLDER_NAME), so that the two differ byte for
// byte, and that leaves a file beside itself, its own name and ".started",
// if anything ever runs it, which nothing that packs or installs it may do.
#include <windows.h>

#include <string>

#ifndef PLACEHOLDER_NAME
#error "build with -DPLACEHOLDER_NAME=\"tesk\" (or \"teskctl\")"
#endif

int main() {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return 1;
  }
  const std::wstring marker = std::wstring(self, length) + L".started";
  HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return 1;
  }
  const char name[] = PLACEHOLDER_NAME;
  DWORD written = 0;
  WriteFile(file, name, sizeof name - 1, &written, nullptr);
  CloseHandle(file);
  return 0;
}
