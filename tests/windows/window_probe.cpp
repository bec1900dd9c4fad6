// SPDX-License-Identifier: MIT

// Looks at a running tesk.exe from the Windows side, as the system sees it:
//
//   window_probe TESK_EXE window N     the executable's icon resources, the
//                                      main window's title, place and size,
//                                      its unit list once it holds N rows
//                                      (each row's host name and MAC printed
//                                      as "unit NAME MAC", in UTF-8), and the
//                                      count in its status bar
//   window_probe TESK_EXE refusal      the box a refused second copy shows:
//                                      its text, then dismisses it
//   window_probe TESK_EXE close        closes the main window as its close
//                                      box does (the caller waits for the
//                                      program to end)
//   window_probe TESK_EXE labels N     texts the window shows in the
//                                      operator's language, once its list
//                                      holds N rows: its status bar as
//                                      "status TEXT", and the title of the
//                                      box Help > About opens as "box TEXT"
//                                      (UTF-8; the caller compares them
//                                      with the language's)
//
// Prints one line per check ("ok NAME" or "FAILED NAME: why") and exits 0
// only when every check passed. Each wait has a deadline.
#include <windows.h>
// After windows.h.
// clang-format off
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(50);

int g_failures = 0;

void Check(bool passed, const std::string& name, const std::string& detail) {
  if (passed) {
    std::printf("ok %s\n", name.c_str());
  } else {
    std::printf("FAILED %s: %s\n", name.c_str(), detail.c_str());
    ++g_failures;
  }
  std::fflush(stdout);
}

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

std::string Narrow(const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
  return out;
}

struct Search {
  const wchar_t* className;  // null: any
  const wchar_t* title;      // null: any
  HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM context) {
  Search* search = reinterpret_cast<Search*>(context);
  if (!::IsWindowVisible(window)) return TRUE;
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  if (search->className != nullptr && std::wstring(name) != search->className) return TRUE;
  if (search->title != nullptr && TextOf(window) != search->title) return TRUE;
  search->found = window;
  return FALSE;
}

// The first visible top-level window of the class and title, waited for.
HWND WaitForWindow(const wchar_t* className, const wchar_t* title) {
  const auto until = Clock::now() + kDeadline;
  while (Clock::now() < until) {
    Search search{className, title};
    ::EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    std::this_thread::sleep_for(kPoll);
  }
  return nullptr;
}

// The sizes and colour depths of the images in one icon group of `module`.
std::vector<std::string> GroupImages(HMODULE module, const wchar_t* group) {
  std::vector<std::string> images;
  HRSRC found = ::FindResourceW(module, group, MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  if (found == nullptr) return images;
  const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
  const DWORD size = ::SizeofResource(module, found);
  if (data == nullptr || size < 6) return images;
  const WORD count = *reinterpret_cast<const WORD*>(data + 4);
  // Each entry: width, height, colours, reserved, planes, bit count,
  // bytes, id (14 bytes).
  for (WORD i = 0; i < count && 6u + 14u * (i + 1u) <= size; ++i) {
    const BYTE* e = data + 6 + 14 * i;
    const WORD bits = *reinterpret_cast<const WORD*>(e + 6);
    images.push_back(std::to_string(e[0]) + "x" + std::to_string(e[1]) + "@" +
                     std::to_string(bits) + "bit");
  }
  return images;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : " ") + item;
  return out;
}

BOOL CALLBACK FindList(HWND child, LPARAM context) {
  wchar_t name[64] = {};
  ::GetClassNameW(child, name, 64);
  if (std::wstring(name) != WC_LISTVIEWW) return TRUE;
  *reinterpret_cast<HWND*>(context) = child;
  return FALSE;
}

// A cell of another process's list view: the item and its text buffer
// must be in that process's memory.
std::wstring CellText(HWND list, HANDLE process, int row, int column) {
  constexpr SIZE_T kChars = 256;
  const SIZE_T bytes = sizeof(LVITEMW) + kChars * sizeof(wchar_t);
  auto* remote = static_cast<BYTE*>(
      ::VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (remote == nullptr) return L"";
  LVITEMW item{};
  item.iSubItem = column;
  item.cchTextMax = kChars;
  item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
  std::wstring text(kChars, L'\0');
  if (::WriteProcessMemory(process, remote, &item, sizeof item, nullptr)) {
    const LRESULT length = ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                          reinterpret_cast<LPARAM>(remote));
    ::ReadProcessMemory(process, remote + sizeof(LVITEMW), text.data(), kChars * sizeof(wchar_t),
                        nullptr);
    text.resize(static_cast<std::size_t>(length));
  } else {
    text.clear();
  }
  ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return text;
}

BOOL CALLBACK FindStatusBar(HWND child, LPARAM context) {
  wchar_t name[64] = {};
  ::GetClassNameW(child, name, 64);
  if (std::wstring(name) != STATUSCLASSNAMEW) return TRUE;
  *reinterpret_cast<HWND*>(context) = child;
  return FALSE;
}

// The first field of another process's status bar, read into that
// process's memory.
std::wstring StatusText(HWND bar, HANDLE process) {
  constexpr SIZE_T kChars = 256;
  void* remote = ::VirtualAllocEx(process, nullptr, kChars * sizeof(wchar_t),
                                  MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr) return L"";
  const LRESULT result = ::SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(remote));
  std::wstring text(kChars, L'\0');
  ::ReadProcessMemory(process, remote, text.data(), kChars * sizeof(wchar_t), nullptr);
  text.resize(std::min<std::size_t>(LOWORD(result), kChars));
  ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return text;
}

void ProbeList(HWND frame, int expected) {
  HWND list = nullptr;
  const auto until = Clock::now() + kDeadline;
  int rows = 0;
  while (Clock::now() < until) {
    list = nullptr;
    ::EnumChildWindows(frame, &FindList, reinterpret_cast<LPARAM>(&list));
    rows = list != nullptr ? static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
    if (rows >= expected) break;
    std::this_thread::sleep_for(kPoll);
  }
  Check(list != nullptr, "unit list is the system's list view", "no SysListView32 in the window");
  Check(rows == expected, "unit list holds " + std::to_string(expected) + " rows",
        "holds " + std::to_string(rows));
  if (list == nullptr) return;
  DWORD id = 0;
  ::GetWindowThreadProcessId(list, &id);
  HANDLE process =
      ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
  Check(process != nullptr, "unit list readable", "the window's process cannot be opened");
  if (process == nullptr) return;
  for (int row = 0; row < rows; ++row) {
    std::printf("unit %s %s\n", Narrow(CellText(list, process, row, 0)).c_str(),
                Narrow(CellText(list, process, row, 1)).c_str());
  }
  std::fflush(stdout);
  HWND bar = nullptr;
  ::EnumChildWindows(frame, &FindStatusBar, reinterpret_cast<LPARAM>(&bar));
  Check(bar != nullptr, "status bar is the system's", "no status bar control in the window");
  if (bar != nullptr) {
    // The control takes a tab as where the text is placed, not as text.
    const std::wstring wanted = L"Device Count " + std::to_wstring(expected);
    const std::wstring shown = StatusText(bar, process);
    Check(shown == wanted, "status bar says Device Count " + std::to_string(expected),
          "says \"" + Narrow(shown) + "\"");
  }
  ::CloseHandle(process);
}

int ProbeWindow(const wchar_t* exe, int expectedUnits) {
  HMODULE module = ::LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(module != nullptr, "executable opens", "LoadLibraryEx failed");
  if (module != nullptr) {
    const std::string wanted = "32x32@8bit 16x16@4bit";
    for (const wchar_t* group : {L"AAAAAAAA", L"TESK"}) {
      const std::string images = Joined(GroupImages(module, group));
      Check(images == wanted, "icon group " + Narrow(group), "holds \"" + images + "\"");
      for (const int size : {32, 16}) {
        HANDLE icon = ::LoadImageW(module, group, IMAGE_ICON, size, size, 0);
        Check(icon != nullptr, "icon " + Narrow(group) + " loads at " + std::to_string(size),
              "LoadImage failed with " + std::to_string(::GetLastError()));
        if (icon != nullptr) ::DestroyIcon(static_cast<HICON>(icon));
      }
    }
    ::FreeLibrary(module);
  }

  HWND frame = WaitForWindow(nullptr, L"Tesk");
  Check(frame != nullptr, "window titled Tesk", "none appeared within the deadline");
  if (frame == nullptr) return 1;
  RECT rect{};
  ::GetWindowRect(frame, &rect);
  const std::string place = std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
                            std::to_string(rect.right - rect.left) + "x" +
                            std::to_string(rect.bottom - rect.top);
  Check(place == "50,50 800x600", "window at 50,50 800x600", "is at " + place);

  ProbeList(frame, expectedUnits);
  return g_failures == 0 ? 0 : 1;
}

BOOL CALLBACK CollectText(HWND child, LPARAM context) {
  auto* texts = reinterpret_cast<std::wstring*>(context);
  wchar_t name[64] = {};
  ::GetClassNameW(child, name, 64);
  if (std::wstring(name) == L"Static") *texts += TextOf(child);
  return TRUE;
}

int ProbeRefusal() {
  // The toolkit shows a logged error at start-up as a message box of the
  // system's dialog class.
  HWND box = WaitForWindow(L"#32770", nullptr);
  Check(box != nullptr, "refusal box shown", "none appeared within the deadline");
  if (box == nullptr) return 1;
  std::wstring texts;
  ::EnumChildWindows(box, &CollectText, reinterpret_cast<LPARAM>(&texts));
  const std::wstring wanted = L"Another program instance is already running, aborting.";
  Check(texts.find(wanted) != std::wstring::npos, "refusal text", "says \"" + Narrow(texts) + "\"");
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  return g_failures == 0 ? 0 : 1;
}

int ProbeClose() {
  HWND frame = WaitForWindow(nullptr, L"Tesk");
  Check(frame != nullptr, "window to close", "none appeared within the deadline");
  if (frame == nullptr) return 1;
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  return 0;
}

// The main frame's command for Help > About (ID_ABOUT in ui/main_frame.h):
// what the menu item sends when it is chosen.
constexpr WPARAM kAboutCommand = 2;

int ProbeLabels(int expectedUnits) {
  HWND frame = WaitForWindow(nullptr, L"Tesk");
  Check(frame != nullptr, "window titled Tesk", "none appeared within the deadline");
  if (frame == nullptr) return 1;
  HWND list = nullptr;
  const auto until = Clock::now() + kDeadline;
  int rows = 0;
  while (Clock::now() < until) {
    list = nullptr;
    ::EnumChildWindows(frame, &FindList, reinterpret_cast<LPARAM>(&list));
    rows = list != nullptr ? static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
    if (rows >= expectedUnits) break;
    std::this_thread::sleep_for(kPoll);
  }
  Check(rows == expectedUnits, "unit list holds " + std::to_string(expectedUnits) + " rows",
        "holds " + std::to_string(rows));
  HWND status = nullptr;
  ::EnumChildWindows(frame, &FindStatusBar, reinterpret_cast<LPARAM>(&status));
  Check(status != nullptr, "status bar is the system's", "no status bar control in the window");
  if (status != nullptr) {
    DWORD id = 0;
    ::GetWindowThreadProcessId(status, &id);
    HANDLE process =
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    Check(process != nullptr, "status bar readable", "the window's process cannot be opened");
    if (process != nullptr) {
      std::printf("status %s\n", Narrow(StatusText(status, process)).c_str());
      ::CloseHandle(process);
    }
  }
  // The About box, as the Help menu opens it: its title, then dismissed.
  ::PostMessageW(frame, WM_COMMAND, MAKEWPARAM(kAboutCommand, 0), 0);
  HWND box = WaitForWindow(L"#32770", nullptr);
  Check(box != nullptr, "About box shown", "none appeared within the deadline");
  if (box != nullptr) {
    std::printf("box %s\n", Narrow(TextOf(box)).c_str());
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  std::fflush(stdout);
  return g_failures == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wstring(argv[2]) == L"window") {
    return ProbeWindow(argv[1], std::stoi(argv[3]));
  }
  if (argc == 3 && std::wstring(argv[2]) == L"refusal") return ProbeRefusal();
  if (argc == 3 && std::wstring(argv[2]) == L"close") return ProbeClose();
  if (argc == 4 && std::wstring(argv[2]) == L"labels") return ProbeLabels(std::stoi(argv[3]));
  std::fprintf(stderr,
               "usage: window_probe TESK_EXE window UNITS | refusal | close | labels UNITS\n");
  return 2;
}
