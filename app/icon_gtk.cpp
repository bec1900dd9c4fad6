// SPDX-License-Identifier: MIT

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <cstddef>

#include "app/icon.h"
#include "app/icon_images.h"

namespace tesk {
namespace {

// An image that does not decode is left out: a missing icon size is no
// reason to refuse a window.
void AddPng(wxIconBundle& bundle, const unsigned char* data, std::size_t size) {
  wxMemoryInputStream stream(data, size);
  const wxImage image(stream, wxBITMAP_TYPE_PNG);
  if (!image.IsOk()) return;
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(image));
  if (icon.IsOk()) bundle.AddIcon(icon);
}

}  // namespace

wxIconBundle AppIcons() {
  // Loading from memory needs the PNG decoder registered; the application
  // registers no other image handlers.
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);

  wxIconBundle bundle;
  AddPng(bundle, icon_images::kTesk16Png, sizeof icon_images::kTesk16Png);
  AddPng(bundle, icon_images::kTesk32Png, sizeof icon_images::kTesk32Png);
  return bundle;
}

}  // namespace tesk
