// SPDX-License-Identifier: MIT

// Checks shared by the settings dialog tests: the toolkit's validation
// message, and keystrokes as the fields' validators see them.
#pragma once

#include <wx/msgdlg.h>
#include <wx/window.h>

#include "tests/gui/gui_test.h"

namespace tesk::test {

// Expects the toolkit's validation message box ("Validation conflict"),
// whose text names `field` and quotes the refused `text`; answers OK.
class ExpectValidationConflict
    : public wxExpectModalBase<wxMessageDialog, ExpectValidationConflict> {
 public:
  ExpectValidationConflict(const wxString& field, const wxString& text)
      : m_field(field), m_text(text) {}

 protected:
  int OnInvoked(wxMessageDialog* dialog) const override;
  wxString GetDefaultDescription() const override;

 private:
  wxString m_field;
  wxString m_text;
};

// Delivers `c` to `control` as a key press reaches it; true when the
// control's validator lets the character through to the control.
bool KeyPasses(wxWindow* control, wxChar c);

}  // namespace tesk::test
