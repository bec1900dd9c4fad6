// SPDX-License-Identifier: MIT

// bare_frame: the least a wx program can show, one 800 x 600 frame. Started
// the same way as Tesk (tools/perfbench/launch.cpp), it is the floor that
// Tesk's start-up is compared with.
#include <wx/app.h>
#include <wx/frame.h>

class BareFrameApp : public wxApp {
 public:
  bool OnInit() override {
    if (!wxApp::OnInit()) return false;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Bare frame", wxPoint(50, 50), wxSize(800, 600));
    frame->Show();
    return true;
  }
};

wxIMPLEMENT_APP(BareFrameApp);
