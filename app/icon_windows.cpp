// SPDX-License-Identifier: MIT

#include <wx/icon.h>

#include "app/icon.h"

namespace tesk {

// The icon resource of the executable, the one the system shows for the
// file too: both of its sizes (app/resources/windows).
wxIconBundle AppIcons() { return wxIconBundle("aaaaaaaa", nullptr); }

}  // namespace tesk
