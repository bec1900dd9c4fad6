// SPDX-License-Identifier: MIT

#include "tests/gui/settings_checks.h"

namespace tesk::test {

int ExpectValidationConflict::OnInvoked(wxMessageDialog* dialog) const {
  EXPECT_EQ(dialog->GetCaption().utf8_string(), "Validation conflict");
  const wxString message = dialog->GetMessage();
  EXPECT_NE(message.find(m_field), wxString::npos)
      << "message does not name " << m_field.utf8_string() << ": " << message.utf8_string();
  if (!m_text.empty()) {
    EXPECT_NE(message.find(m_text), wxString::npos)
        << "message does not quote " << m_text.utf8_string() << ": " << message.utf8_string();
  }
  return wxID_OK;
}

wxString ExpectValidationConflict::GetDefaultDescription() const {
  return "validation message for " + m_field + " (\"" + m_text + "\")";
}

bool KeyPasses(wxWindow* control, wxChar c) {
  wxKeyEvent key(wxEVT_CHAR);
  key.SetEventObject(control);
  key.m_keyCode = c;
  key.m_uniChar = c;
  // The validator sees the key first; if it lets the key on, the event is
  // skipped and no handler of ours consumes it, so it reaches the native
  // control. A refused key is consumed on the spot.
  return !control->GetEventHandler()->ProcessEvent(key);
}

}  // namespace tesk::test
