// SPDX-License-Identifier: MIT

// The one way the tool reports a problem to the operator.
#pragma once

#include <wx/string.h>
#include <wx/window.h>

namespace tesk {

// A modal message box parented to `parent`, captioned "Tesk Error", with an
// OK button and the error icon. Returns after the operator closes it.
void ShowErrorBox(wxWindow* parent, const wxString& message);

}  // namespace tesk
