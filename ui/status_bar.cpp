// SPDX-License-Identifier: MIT

#include "ui/status_bar.h"

MyStatusBar::MyStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
    : wxStatusBar(parent, id, style, name) {}

void MyStatusBar::DoUpdateStatusText(int field) {
  wxRect rect;
  if (GetFieldRect(field, rect)) RefreshRect(rect);
}
