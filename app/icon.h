// SPDX-License-Identifier: MIT

// The tool's own clock icon, compiled in.
#pragma once

#include <wx/iconbndl.h>

namespace tesk {

// The window icon at 16x16 and 32x32, drawn from app/resources/tesk.svg.
wxIconBundle AppIcons();

}  // namespace tesk
