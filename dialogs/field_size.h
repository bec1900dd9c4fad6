// SPDX-License-Identifier: MIT

// Sizes of the settings dialogs' text fields, measured in the dialog's font.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/window.h>

namespace tesk {

// An address field is as wide as fifteen digits, the longest dotted text
// with room to spare for the dots.
inline const wxString kAddressFieldSample = "000000000000000";

// The extent of `sample` in `window`'s font, with 10 pixels more each way
// for the field's frame and padding.
inline wxSize FieldSize(const wxWindow* window, const wxString& sample) {
  const wxSize extent = window->GetTextExtent(sample);
  return wxSize(extent.x + 10, extent.y + 10);
}

}  // namespace tesk
