// SPDX-License-Identifier: MIT

// The application object: start-up, the single-instance guard, the socket
// library's life and the main window.
#pragma once

#include <wx/app.h>
#include <wx/snglinst.h>

#include <memory>

class CTeskApp : public wxApp {
 public:
  CTeskApp();
  bool OnInit() override;
  int OnExit() override;

 private:
  std::unique_ptr<wxSingleInstanceChecker> m_checker;  // null whenever no checker exists
};

wxDECLARE_APP(CTeskApp);
