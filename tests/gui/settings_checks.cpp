#include "tests/gui/settings_checks.h"

namespace tesk::test {

int ExpectValidationConflict::OnInvoked(wxMessageDialog* dialog) const {
  EXPECT_EQ(dialog->GetCaption().utf8_string(), "Validation conflict");
  const wxString message = dialog->GetMessage();
  EXPECT_NE(message.find(field_), wxString::npos)
      << "message does not name " << field_.utf8_string() << ": " << message.utf8_string();
  if (!text_.empty()) {
    EXPECT_NE(message.find(text_), wxString::npos)
        << "message does not quote " << text_.utf8_string() << ": " << message.utf8_string();
  }
  return wxID_OK;
}

wxString ExpectValidationConflict::GetDefaultDescription() const {
  return "validation message for " + field_ + " (\"" + text_ + "\")";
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
