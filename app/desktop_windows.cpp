// SPDX-License-Identifier: MIT

#include "app/desktop.h"

namespace tesk {

// The system's own text rendering has nothing to load ahead.
void WarmUpTextRendering() {}

// The taskbar knows the program by its executable and the icon in its
// resources: nothing to name.
void NameProgramForDesktop(const char*) {}

}  // namespace tesk
