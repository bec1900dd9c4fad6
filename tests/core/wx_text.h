// SPDX-License-Identifier: MIT

// Texts compared as UTF-8 so that a failure prints them quoted, with their
// trailing spaces visible.
#pragma once

#include <wx/string.h>

#include <string>

namespace tesk::test {

inline std::string Utf8(const wxString& text) { return text.utf8_string(); }

}  // namespace tesk::test
