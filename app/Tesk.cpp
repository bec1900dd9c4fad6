// SPDX-License-Identifier: MIT

#include "app/Tesk.h"

#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "app/desktop.h"
#include "app/icon.h"
#include "app/instance_lock.h"
#include "app/translations.h"
#include "dialogs/error_box.h"
#include "protocol/character_type.h"
#include "protocol/socket_library.h"
#include "ui/main_frame.h"

// The entry point is in app/main.cpp: it reads the command line first.
wxIMPLEMENT_APP_NO_MAIN(CTeskApp);

// ----------------------------------------------------------------------------
// CTeskApp
// ----------------------------------------------------------------------------

CTeskApp::CTeskApp() {
  // The toolkit is not started yet.
  tesk::WarmUpTextRendering();
}

bool CTeskApp::OnInit() {
  // Host names and legends are read in the operator's character set; a
  // locale that is not installed leaves the C locale and its fallbacks.
  tesk::TakeCharacterTypeFromEnvironment();
  // Before the first text is made: the instance check below already speaks.
  tesk::TakeLanguageFromEnvironment(TESK_LOCALE_DIR, TESK_TEXT_DOMAIN);

  SetVendorName("Kestrin Electronics Ltd");
  SetAppName("Tesk");
  // The desktop matches the window to its menu entry and icon by this name.
  // It must be set before the first window is created.
  tesk::NameProgramForDesktop(TESK_APP_ID);

  const wxString lockName = wxString::Format("Tesk");
  const wxString lockDirectory = tesk::InstanceLockDirectory();
  m_checker = std::make_unique<wxSingleInstanceChecker>();
  bool checking = false;
  {
    // The toolkit's own message on a failure gives the wrong reason (the
    // error of a later step) and does not say what follows from it; the
    // operator is told below instead.
    wxLogNull quiet;
    checking = m_checker->Create(lockName, lockDirectory);
  }
  if (checking && m_checker->IsAnotherRunning()) {
    wxLogError("%s", _("Another program instance is already running, aborting."));
    m_checker.reset();
    return false;
  }

  if (!tesk::StartSocketLibrary()) return false;

  if (!wxApp::OnInit()) {
    // OnExit does not run after a failed start-up.
    tesk::StopSocketLibrary();
    return false;
  }

  CMainFrame* frame = new CMainFrame("Tesk", wxPoint(50, 50), wxSize(800, 600));
  frame->SetIcons(tesk::AppIcons());
  frame->Show(true);
  SetTopWindow(frame);
  if (!checking) {
    // A checker that could not take its lock never sees another copy.
    m_checker.reset();
    const wxString message =
        tesk::InstanceCheckOffMessage(tesk::InstanceLockPath(lockDirectory, lockName));
    frame->CallAfter([frame, message] { tesk::ShowErrorBox(frame, message); });
  }

  wxDialog::EnableLayoutAdaptation(true);
  return true;
}

int CTeskApp::OnExit() {
  // Releases the instance lock.
  m_checker.reset();
  tesk::StopSocketLibrary();
  return 0;
}
