// SPDX-License-Identifier: MIT

#include <atk/atk.h>
#include <gtk/gtk.h>

#include "dialogs/accessible_name.h"

namespace tesk {

void MakeDialogReadable(wxWindow* dialog) {
  atk_object_set_role(gtk_widget_get_accessible(dialog->GetHandle()), ATK_ROLE_DIALOG);
}

void SetAccessibleName(wxWindow* control, const wxString& name) {
  // The control's own widget (the entry, the combo box, the spin button)
  // is what the reader reaches; it keeps the accessible GTK made for it.
  atk_object_set_name(gtk_widget_get_accessible(control->GetHandle()), name.utf8_str());
}

}  // namespace tesk
