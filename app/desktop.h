// SPDX-License-Identifier: MIT

// What the window does for the desktop it runs on before it shows itself.
#pragma once

namespace tesk {

// Before the toolkit starts: begins what the first text measured would
// otherwise wait for.
void WarmUpTextRendering();

// Names the program to the desktop, which matches the window to its menu
// entry and icon by `id`; before the first window is made.
void NameProgramForDesktop(const char* id);

}  // namespace tesk
