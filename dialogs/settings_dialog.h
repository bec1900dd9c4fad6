// SPDX-License-Identifier: MIT

// What the settings dialogs share: how the window is made, fitted and
// spaced, so the network, NTP and time zone dialogs look and behave alike.
#pragma once

#include <wx/dialog.h>
#include <wx/sizer.h>

#include "dialogs/accessible_name.h"

namespace tesk {

// Command events from the controls stay inside the dialog, which has a
// caption and a system menu only: no close box, not resizable.
inline bool CreateSettingsDialog(wxDialog* dialog, wxWindow* parent, wxWindowID id,
                                 const wxString& caption) {
  dialog->SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  if (!dialog->Create(parent, id, caption, wxDefaultPosition, wxDefaultSize,
                      wxCAPTION | wxSYSTEM_MENU))
    return false;
  MakeDialogReadable(dialog);
  return true;
}

// Sized to its controls and centred on the screen, once they are built.
inline void FitSettingsDialog(wxDialog* dialog) {
  dialog->GetSizer()->Fit(dialog);
  dialog->GetSizer()->SetSizeHints(dialog);
  dialog->Centre(wxBOTH);
}

// The fixed gap between the groups of a dialog.
inline void AddDialogSpacer(wxSizer* sizer) {
  sizer->Add(5, 5, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
}

}  // namespace tesk
