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

struct Rgb {
  int r, g, b;
};

// The face is white inside a dark blue case, the hub red, and the corners
// outside the round case transparent. Close enough to tell the artwork,
// its size and its alpha apart from anything else.
bool Near(const wxImage& image, int x, int y, Rgb want, int tolerance = 40) {
  return std::abs(image.GetRed(x, y) - want.r) <= tolerance &&
         std::abs(image.GetGreen(x, y) - want.g) <= tolerance &&
         std::abs(image.GetBlue(x, y) - want.b) <= tolerance;
}

TEST(AppIcons, HoldsTheClockAt16And32) {
  const wxIconBundle icons = tesk::AppIcons();
  ASSERT_EQ(icons.GetIconCount(), 2u);

  constexpr Rgb kCase{0x1f, 0x4e, 0x79};
  constexpr Rgb kFace{0xff, 0xff, 0xff};
  constexpr Rgb kHub{0xd0, 0x31, 0x2d};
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
    EXPECT_TRUE(Near(image, c, c, kHub)) << "hub";
    // Half way between the hub and the case on the six o'clock side, where
    // neither hand nor mark lies.
    EXPECT_TRUE(Near(image, c - size / 5, c + size / 5, kFace)) << "face";
    // The case, one sixteenth of the size in from the left edge.
    EXPECT_TRUE(Near(image, size / 16, c, kCase)) << "case";
  }
}

}  // namespace
