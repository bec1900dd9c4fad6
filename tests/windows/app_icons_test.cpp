// SPDX-License-Identifier: MIT

// The window's icons on Windows, in the process that sets them (another
// process cannot read an icon's bitmaps under Wine): the bundle comes from
// the executable's icon resource at both sizes, and the frame hands the
// system an icon of each size.
#include <gtest/gtest.h>
// Windows Sockets before the rest of Windows, as its header requires.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "app/icon.h"

namespace tesk {
namespace {

wxSize SizeOf(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !::GetIconInfo(icon, &info)) return wxSize();
  BITMAP bitmap{};
  ::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  return wxSize(bitmap.bmWidth, bitmap.bmHeight);
}

TEST(AppIcons, BothSizesFromTheResourceReachTheWindow) {
  const wxIconBundle icons = AppIcons();
  ASSERT_EQ(icons.GetIconCount(), 2u);
  EXPECT_TRUE(icons.GetIcon(wxSize(32, 32), wxIconBundle::FALLBACK_NONE).IsOk());
  EXPECT_TRUE(icons.GetIcon(wxSize(16, 16), wxIconBundle::FALLBACK_NONE).IsOk());

  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Tesk");
  frame->SetIcons(icons);
  const HWND window = static_cast<HWND>(frame->GetHWND());
  const auto big = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  const auto small = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
  EXPECT_EQ(SizeOf(big), wxSize(32, 32));
  EXPECT_EQ(SizeOf(small), wxSize(16, 16));
  frame->Destroy();
}

}  // namespace
}  // namespace tesk

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) return 1;
  const int status = RUN_ALL_TESTS();
  wxEntryCleanup();
  return status;
}
