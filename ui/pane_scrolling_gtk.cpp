// SPDX-License-Identifier: MIT

#include <gtk/gtk.h>

#include "ui/pane_scrolling.h"

namespace tesk {

void ScrollWhereTextDoesNotFit(wxTextCtrl* text) {
  // A multi-line text's widget is the scrolled window around its text view.
  GtkScrolledWindow* window = GTK_SCROLLED_WINDOW(text->GetHandle());
  GtkPolicyType horizontal = GTK_POLICY_NEVER;
  gtk_scrolled_window_get_policy(window, &horizontal, nullptr);
  gtk_scrolled_window_set_policy(window, horizontal, GTK_POLICY_AUTOMATIC);
}

}  // namespace tesk
