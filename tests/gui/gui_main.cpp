// SPDX-License-Identifier: MIT

// Runs GoogleTest inside a real wx GUI application, with a fallback modal
// hook so that an unexpected dialog can never block a test run.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/modalhook.h>

namespace {

class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// Registered first, so asked last: any dialog that no test expects is
// reported and closed with Cancel instead of waiting for a person.
class CancelUnexpectedDialogs : public wxModalDialogHook {
 protected:
  int Enter(wxDialog* dialog) override {
    ADD_FAILURE() << "Unexpected modal dialog: \"" << dialog->GetTitle().utf8_string() << "\"";
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}
};

bool ListingOnly() { return GTEST_FLAG_GET(list_tests); }

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Test discovery at build time needs no display.
  if (ListingOnly()) return RUN_ALL_TESTS();

  wxApp::SetInstance(new TestApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    fprintf(stderr, "cannot start the GUI (is DISPLAY set?)\n");
    return 1;
  }
  CancelUnexpectedDialogs fallback;
  fallback.Register();
  const int result = RUN_ALL_TESTS();
  fallback.Unregister();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
