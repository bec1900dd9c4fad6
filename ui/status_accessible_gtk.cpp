// SPDX-License-Identifier: MIT

// The status bar's widget keeps the accessible object GTK made for it; only
// its role and name are set, so no object type of our own is needed.

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <cstring>

#include "ui/status_accessible.h"

namespace tesk {

void MakeStatusBarReadable(wxStatusBar* bar) {
  atk_object_set_role(gtk_widget_get_accessible(bar->GetHandle()), ATK_ROLE_STATUSBAR);
}

void PublishStatusText(wxStatusBar* bar, const wxString& text) {
  // A field's text may end in a tab that only places it; a reader would
  // say it.
  wxString shown = text;
  shown.Trim(true);
  AtkObject* accessible = gtk_widget_get_accessible(bar->GetHandle());
  const wxScopedCharBuffer name = shown.utf8_str();
  const gchar* before = atk_object_get_name(accessible);
  if (before && std::strcmp(before, name.data()) == 0) return;
  // Setting the name notifies "accessible-name": the bridge turns that into
  // the property-change event a reader announces.
  atk_object_set_name(accessible, name.data());
}

}  // namespace tesk
