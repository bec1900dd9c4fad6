// SPDX-License-Identifier: MIT

#include "dialogs/accessible_name.h"

namespace tesk {

wxWindow* FirstFocusableControl(wxWindow* dialog) {
  for (wxWindow* child : dialog->GetChildren()) {
    if (!child->IsShown() || !child->IsEnabled()) continue;
    if (child->CanAcceptFocus()) return child;
    if (wxWindow* inner = FirstFocusableControl(child)) return inner;
  }
  return nullptr;
}

}  // namespace tesk
