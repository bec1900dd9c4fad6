// SPDX-License-Identifier: MIT

// Real keystrokes into the settings dialogs' fields, and where the focus
// goes when OK refuses a field. Runs on an X display of its own (see
// tests/CMakeLists.txt): keys go to whichever window has the focus, and
// other tests' windows must not take it.
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>

#include "dialogs/ip_dialog.h"
#include "dialogs/ntp_dialog.h"
#include "tests/gui/gui_test.h"
#include "tests/gui/settings_checks.h"

namespace tesk::test {
namespace {

// Shows `dialog` without a modal loop and waits until it is on screen.
template <class Dialog>
class Shown {
 public:
  explicit Shown(Dialog* dialog) : m_dialog(dialog) {
    m_dialog->InitDialog();
    m_dialog->Show();
    m_dialog->Raise();
    m_shown = RunUntil([&] { return m_dialog->IsShownOnScreen(); });
  }
  ~Shown() { m_dialog->Hide(); }
  bool ok() const { return m_shown; }

 private:
  Dialog* m_dialog;
  bool m_shown = false;
};

// Focuses `field`, empties it and types `keys` on the keyboard; returns
// what the field then holds, once its last accepted key has arrived.
std::string TypeKeys(wxTextCtrl* field, const char* keys, const std::string& expected) {
  field->SetFocus();
  if (!RunUntil([&] { return field->HasFocus(); })) return "<no focus>";
  field->ChangeValue(wxString());
  wxUIActionSimulator keyboard;
  wxValidator::SuppressBellOnError();
  keyboard.Text(keys);
  // Keys arrive in order, so once the expected text is there nothing more
  // is on its way; a refused key would have been dropped before it.
  RunUntil([&] { return field->GetValue().utf8_string() == expected; }, 2000);
  wxValidator::SuppressBellOnError(false);
  return field->GetValue().utf8_string();
}

class SettingsInputTest : public testing::Test {
 protected:
  SettingsInputTest() : m_parent(new wxFrame(nullptr, wxID_ANY, "parent")) {}
  ~SettingsInputTest() override { m_parent->Destroy(); }
  wxFrame* m_parent;
};

TEST_F(SettingsInputTest, NetworkFieldsTakeOnlyTheirCharacters) {
  CIPDialog dialog(m_parent, wxID_ANY, "Tesk: Change Network settings");
  dialog.SetIpMode(0);
  Shown<CIPDialog> shown(&dialog);
  ASSERT_TRUE(shown.ok());
  auto field = [&](int id) { return wxDynamicCast(dialog.FindWindow(id), wxTextCtrl); };
  EXPECT_EQ(TypeKeys(field(ID_IP_HOST_NAME), "a1 B-c", "a1 B-c"), "a1 B-c");
  EXPECT_EQ(TypeKeys(field(ID_IP_ADDRESS), "1a0.x0.0.1", "10.0.0.1"), "10.0.0.1");
  EXPECT_EQ(TypeKeys(field(ID_IP_GATEWAY), "a", ""), "");
}

TEST_F(SettingsInputTest, NtpServerFieldsTakeOnlyDigitsAndDots) {
  CNTPSDialog dialog(m_parent, wxID_ANY, "Tesk: NTP Servers");
  for (std::size_t k = 0; k < 4; ++k) dialog.SetEnabled(k, 1);
  Shown<CNTPSDialog> shown(&dialog);
  ASSERT_TRUE(shown.ok());
  auto* field = wxDynamicCast(dialog.FindWindow(ID_NTP_SERVER_3), wxTextCtrl);
  EXPECT_EQ(TypeKeys(field, "10.a1.0.9z", "10.1.0.9"), "10.1.0.9");
}

TEST_F(SettingsInputTest, RefusedFieldTakesTheFocus) {
  CIPDialog dialog(m_parent, wxID_ANY, "Tesk: Change Network settings");
  dialog.SetIpMode(0);
  Shown<CIPDialog> shown(&dialog);
  ASSERT_TRUE(shown.ok());
  auto* host = wxDynamicCast(dialog.FindWindow(ID_IP_HOST_NAME), wxTextCtrl);
  auto* subnet = wxDynamicCast(dialog.FindWindow(ID_IP_SUBNET), wxTextCtrl);
  host->SetFocus();
  ASSERT_TRUE(RunUntil([&] { return host->HasFocus(); }));
  subnet->ChangeValue("10.0.0");
  bool valid = true;
  wxTEST_DIALOG(valid = dialog.Validate(), ExpectValidationConflict("Subnet", "10.0.0"));
  EXPECT_FALSE(valid);
  EXPECT_TRUE(RunUntil([&] { return subnet->HasFocus(); }));
}

TEST_F(SettingsInputTest, RefusedServerFieldTakesTheFocus) {
  CNTPSDialog dialog(m_parent, wxID_ANY, "Tesk: NTP Servers");
  dialog.SetEnabled(0, 1);
  dialog.SetEnabled(1, 1);
  Shown<CNTPSDialog> shown(&dialog);
  ASSERT_TRUE(shown.ok());
  auto* first = wxDynamicCast(dialog.FindWindow(ID_NTP_SERVER_1), wxTextCtrl);
  auto* second = wxDynamicCast(dialog.FindWindow(ID_NTP_SERVER_2), wxTextCtrl);
  first->SetFocus();
  ASSERT_TRUE(RunUntil([&] { return first->HasFocus(); }));
  second->ChangeValue("300.1.2.3");
  bool valid = true;
  wxTEST_DIALOG(valid = dialog.Validate(), ExpectValidationConflict("NTP Server 2", "300.1.2.3"));
  EXPECT_FALSE(valid);
  EXPECT_TRUE(RunUntil([&] { return second->HasFocus(); }));
}

}  // namespace
}  // namespace tesk::test
