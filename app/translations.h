// SPDX-License-Identifier: MIT

// The language of the window's texts.
#pragma once

#include <wx/string.h>

namespace tesk {

// Takes the language of the window's texts from the environment (LANGUAGE,
// LC_ALL, LC_MESSAGES or LANG, as gettext reads them) and installs the
// toolkit's translations: its own catalogue, for its standard buttons and
// messages, and the program's catalogue `domain`, looked up in the
// colon-separated folders of LC_PATH first, then in `localeDir`. Only the
// messages category of the C library's locale is taken, so that GTK's own
// texts follow too; numbers and formats stay the C locale's. A language
// with no catalogue leaves the English texts.
void TakeLanguageFromEnvironment(const wxString& localeDir, const wxString& domain);

}  // namespace tesk
