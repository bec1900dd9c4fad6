// SPDX-License-Identifier: MIT

#include "ui/status_bar.h"

#include "ui/status_accessible.h"

MyStatusBar::MyStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
    : wxStatusBar(parent, id, style, name) {
  tesk::MakeStatusBarReadable(this);
}
