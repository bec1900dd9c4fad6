// SPDX-License-Identifier: MIT

#include "dialogs/error_box.h"

#include <wx/msgdlg.h>
#include <wx/translation.h>

namespace tesk {

void ShowErrorBox(wxWindow* parent, const wxString& message) {
  wxMessageBox(message, _("Tesk Error"), wxOK | wxICON_ERROR, parent);
}

}  // namespace tesk
