// SPDX-License-Identifier: MIT

#include "app/icon.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>

namespace {

wxImage ImageOf(const wxIcon& icon) {
  wxBitmap bitmap;
  bitmap.CopyFromIcon(icon);
  return bitmap.ConvertToImage();
}

// What a pixel of the artwork is, told apart loosely enough to survive the
// smoothing at 16x16: the white face, the dark blue case and the red hub.
bool IsFace(const wxImage& image, int x, int y) {
  return image.GetRed(x, y) >= 230 && image.GetGreen(x, y) >= 230 && image.GetBlue(x, y) >= 230;
}
bool IsCase(const wxImage& image, int x, int y) {
  return image.GetBlue(x, y) - image.GetRed(x, y) >= 50 && image.GetRed(x, y) < 128;
}
bool IsHub(const wxImage& image, int x, int y) {
  return image.GetRed(x, y) - image.GetGreen(x, y) >= 50 &&
         image.GetRed(x, y) - image.GetBlue(x, y) >= 50;
}

TEST(AppIcons, HoldsTheClockAt16And32) {
  const wxIconBundle icons = tesk::AppIcons();
  ASSERT_EQ(icons.GetIconCount(), 2u);

  for (int size : {16, 32}) {
    SCOPED_TRACE(size);
    const wxIcon icon = icons.GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE);
    ASSERT_TRUE(icon.IsOk());
    ASSERT_EQ(icon.GetWidth(), size);
    ASSERT_EQ(icon.GetHeight(), size);

    const wxImage image = ImageOf(icon);
    ASSERT_TRUE(image.IsOk());
    ASSERT_TRUE(image.HasAlpha());
    const int c = size / 2;
    EXPECT_EQ(image.GetAlpha(0, 0), 0) << "corner";
    EXPECT_EQ(image.GetAlpha(size - 1, size - 1), 0) << "corner";
    EXPECT_EQ(image.GetAlpha(c, c), 255) << "hub";
    EXPECT_TRUE(IsHub(image, c, c)) << "hub";
    // Half way between the hub and the case on the six o'clock side, where
    // neither hand nor mark lies.
    EXPECT_TRUE(IsFace(image, c - size / 5, c + size / 5)) << "face";
    // The case, one sixteenth of the size in from the left edge.
    EXPECT_TRUE(IsCase(image, size / 16, c)) << "case";
  }
}

}  // namespace
