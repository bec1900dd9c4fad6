// SPDX-License-Identifier: MIT

#include <glib.h>
#include <pango/pangocairo.h>

#include "app/desktop.h"

namespace tesk {

void WarmUpTextRendering() {
  // Making the default font map now starts the loading of the font
  // configuration in a thread of its own while the toolkit connects to the
  // display; the first text the window measures would otherwise wait for
  // all of it (about 9 ms of a 120 ms start).
  pango_cairo_font_map_get_default();
}

// GTK takes the X11 WM_CLASS instance and the Wayland app id from it.
void NameProgramForDesktop(const char* id) { g_set_prgname(id); }

}  // namespace tesk
