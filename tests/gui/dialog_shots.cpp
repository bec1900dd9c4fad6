// Takes the screenshots of the two settings dialogs (docs/network-dialog.png
// and docs/ntp-dialog.png): a real frame is given one unit as the listener
// would give it, each command opens its dialog as the operator's menu choice
// does, and the dialog is grabbed from the X server while it is on screen,
// then cancelled. Nothing is sent: the send primitive is replaced.
//
// Usage: dialog_shots OUTPUT_DIR   (under an X server, e.g. xvfb-run)
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cstdio>

#include "protocol/screening.h"
#include "protocol/transport.h"
#include "protocol/unit_event.h"
#include "tests/support/unit_blocks.h"
#include "ui/main_frame.h"

namespace {

using tesk::test::Ip;

bool DropDatagram(const tesk::Datagram&) { return true; }

// Lets every modal dialog show for real, grabs it once it has been on
// screen for a few ticks, and closes it with Cancel.
class GrabDialogs : public wxModalDialogHook, public wxTimer {
 public:
  void Expect(const wxString& path) { path_ = path; }
  int failures() const { return failures_; }

 protected:
  int Enter(wxDialog* dialog) override {
    dialog_ = dialog;
    ticks_ = 0;
    Start(100);
    return wxID_NONE;  // the real modal loop runs
  }
  void Exit(wxDialog*) override {}

  void Notify() override {
    if (!dialog_->IsShownOnScreen() || ++ticks_ < 5) return;
    Stop();
    // GTK names the X window after the dialog's title.
    const wxString command =
        wxString::Format("import -window \"%s\" \"%s\"", dialog_->GetTitle(), path_);
    const long status = wxExecute(command, wxEXEC_SYNC | wxEXEC_NODISABLE);
    if (status != 0 || !wxFileName::FileExists(path_)) {
      std::fprintf(stderr, "could not grab \"%s\" (%s)\n", dialog_->GetTitle().utf8_str().data(),
                   command.utf8_str().data());
      ++failures_;
    } else {
      std::printf("%s\n", path_.utf8_str().data());
    }
    dialog_->EndModal(wxID_CANCEL);
  }

 private:
  wxDialog* dialog_ = nullptr;
  wxString path_;
  int ticks_ = 0;
  int failures_ = 0;
};

class ShotsApp : public wxApp {
 public:
  bool OnInit() override {
    if (argc != 2) {
      std::fprintf(stderr, "usage: dialog_shots OUTPUT_DIR\n");
      return false;
    }
    out_ = argv[1];
    frame_ = new CMainFrame("Tesk", wxPoint(50, 50), wxSize(800, 600), false);
    frame_->Show();

    // One master clock with a static address and two of its four NTP
    // servers in use, as its announce and status reply give them.
    tesk::test::AnnounceFields unit;
    unit.hostName = "lobby-clock";
    unit.address = Ip(192, 168, 1, 20);
    unit.subnet = Ip(255, 255, 255, 0);
    unit.gateway = Ip(192, 168, 1, 1);
    unit.ipMode = 0;
    CUnitDataEvent announce(tesk::ID_UNIT_ANNOUNCE,
                            tesk::test::ToBlock(tesk::test::AnnounceBytes(unit)));
    frame_->ProcessWindowEvent(announce);
    tesk::test::StatusFields status;
    status.servers[0] = {0, 1, 0x0C, 4, Ip(192, 168, 1, 5)};
    status.servers[1] = {0, 1, 0x0C, 4, Ip(10, 1, 0, 1)};
    status.servers[2].address = Ip(10, 1, 0, 2);
    CUnitDataEvent reply(tesk::ID_UNIT_STATUS,
                         tesk::test::ToBlock(tesk::test::StatusBytes(status)));
    frame_->ProcessWindowEvent(reply);

    grab_.Register();
    CallAfter(&ShotsApp::TakeShots);
    return true;
  }

  int OnExit() override {
    grab_.Unregister();
    return wxApp::OnExit();
  }

  int failures() const { return grab_.failures(); }

 private:
  void TakeShots() {
    grab_.Expect(wxFileName(out_, "network-dialog.png").GetFullPath());
    frame_->ProcessCommand(ID_UPDATE_NETWORK);
    grab_.Expect(wxFileName(out_, "ntp-dialog.png").GetFullPath());
    frame_->ProcessCommand(ID_UPDATE_NTP);
    frame_->Close(true);
  }

  tesk::ScopedSendPrimitive noSends_{&DropDatagram};
  GrabDialogs grab_;
  CMainFrame* frame_ = nullptr;
  wxString out_;
};

}  // namespace

int main(int argc, char** argv) {
  auto* app = new ShotsApp;
  wxApp::SetInstance(app);
  if (!wxEntryStart(argc, argv)) return 1;
  int result = 1;
  if (wxTheApp->CallOnInit()) {
    wxTheApp->OnRun();
    result = app->failures() == 0 ? 0 : 1;
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
