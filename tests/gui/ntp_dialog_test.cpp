// SPDX-License-Identifier: MIT

// The NTP servers dialog on its own: layout, the enable boxes, both
// transfers, and the validation of enabled server fields.
#include "dialogs/ntp_dialog.h"

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/gui/gui_test.h"
#include "tests/gui/settings_checks.h"
#include "tests/gui/sizer_outline.h"

namespace tesk::test {
namespace {

class NtpDialogTest : public testing::Test {
 protected:
  NtpDialogTest() : m_parent(new wxFrame(nullptr, wxID_ANY, "parent")) {
    m_dialog = std::make_unique<CNTPSDialog>(m_parent, wxID_ANY, "Tesk: NTP Servers");
    Set({1, 0, 0, 0}, {Ip(10, 1, 0, 1), 0, 0, 0});
  }
  // The order matters. The dialog is a child of the frame, and a wxWindow deletes its remaining
  // children, so the owning pointer must delete the dialog first or it would be deleted twice.
  ~NtpDialogTest() override {
    m_dialog.reset();
    m_parent->Destroy();
  }

  // Changes the dialog's members only; a test that looks at the controls must run a transfer or
  // InitDialog afterwards.
  void Set(const std::array<std::int32_t, 4>& flags, const std::array<std::uint32_t, 4>& servers) {
    for (std::size_t k = 0; k < 4; ++k) {
      m_dialog->SetEnabled(k, flags[k]);
      m_dialog->SetServer(k, servers[k]);
    }
  }
  // Fields and boxes alternate in the id range, fields odd and boxes even: k = 2 gives field 14005
  // and box 14006. The cast yields null if the id is absent or belongs to another control class.
  wxTextCtrl* Field(int k) const {
    return wxDynamicCast(m_dialog->FindWindow(14001 + 2 * k), wxTextCtrl);
  }
  wxCheckBox* Box(int k) const {
    return wxDynamicCast(m_dialog->FindWindow(14002 + 2 * k), wxCheckBox);
  }
  // "1" per checked box, "1" per enabled field.
  std::string Boxes() const {
    std::string s;
    for (int k = 0; k < 4; ++k) s += Box(k)->GetValue() ? '1' : '0';
    return s;
  }
  std::string FieldsEnabled() const {
    std::string s;
    for (int k = 0; k < 4; ++k) s += Field(k)->IsEnabled() ? '1' : '0';
    return s;
  }

  wxFrame* m_parent;
  std::unique_ptr<CNTPSDialog> m_dialog;
};

TEST_F(NtpDialogTest, FixedIdentityAndControls) {
  EXPECT_EQ(m_dialog->GetId(), 14000);
  EXPECT_EQ(m_dialog->GetName(), "dialog");
  EXPECT_EQ(m_dialog->GetTitle(), "Tesk: NTP Servers");
  // The mask limits the comparison to these six bits, so the test fails if the dialog gains a
  // close box or becomes resizable, while other style bits are ignored.
  EXPECT_EQ(m_dialog->GetWindowStyleFlag() & (wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX |
                                              wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxMINIMIZE_BOX),
            wxCAPTION | wxSYSTEM_MENU);
  EXPECT_TRUE(m_dialog->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
  EXPECT_STREQ(m_dialog->GetClassInfo()->GetClassName(), L"CNTPSDialog");
  EXPECT_FALSE(m_dialog->GetClassInfo()->IsDynamic());

  // Fifteen digits, the length of the longest dotted address, 255.255.255.255. The expected
  // minimum size comes from the dialog's own font, so it holds at any text size.
  const wxSize sample = m_dialog->GetTextExtent("000000000000000");
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("server " + std::to_string(k + 1));
    ASSERT_NE(Field(k), nullptr);
    ASSERT_NE(Box(k), nullptr);
    EXPECT_EQ(Field(k)->GetParent(), m_dialog.get());
    EXPECT_EQ(Box(k)->GetParent(), m_dialog.get());
    EXPECT_EQ(Field(k)->GetValue(), "0.0.0.0");  // as created
    EXPECT_EQ(Field(k)->GetName(), "text");
    EXPECT_EQ(Box(k)->GetLabel(), "Enable");
    EXPECT_EQ(Box(k)->GetName(), "check");
    EXPECT_FALSE(Box(k)->GetValue());
    EXPECT_EQ(Field(k)->GetToolTip(), nullptr);
    EXPECT_EQ(Field(k)->GetMinSize(), wxSize(sample.x + 10, sample.y + 10));
    // Each box created before its field, in server order.
    EXPECT_EQ(Box(k)->GetNextSibling(), Field(k));
  }
}

// The whole layout, top to bottom: every item's proportion, flags and
// border, and what it holds.
TEST_F(NtpDialogTest, WholeLayoutTopToBottom) {
  std::vector<std::string> expected = {
      "0 ALL|CENTER_H 5 vbox",
      "  0 ALL 5 text 5105 'Configure NTP Time Servers'",
      "  0 ALL|CENTER_H 5 spacer 5x5",
  };
  // Here k counts from 1, unlike in Field and Box: k = 3 expects box 14006 and field 14005, the
  // pair that Box(2) and Field(2) find.
  for (int k = 1; k <= 4; ++k) {
    expected.push_back("  0 ALL|CENTER_H 5 box 'NTP Server " + std::to_string(k) + "' horizontal");
    expected.push_back("    0 ALL 5 check " + std::to_string(14000 + 2 * k) + " 'Enable'");
    expected.push_back("    0 ALL|CENTER 5 field " + std::to_string(14000 + 2 * k - 1));
  }
  for (const char* line : {
           "  0 ALL|CENTER_H 5 spacer 5x5",
           "  0 ALL 5 text 5105 'Please note, full DHCP mode will\\n override these settings'",
           "  0 ALL|CENTER_H 5 spacer 5x5",
           "  0 ALL|CENTER_H 5 hbox",
           "    0 ALL|CENTER_V 5 button 5100 '&OK'",
           "    0 ALL|CENTER_V 5 button 5101 '&Cancel'",
       }) {
    expected.push_back(line);
  }
  ExpectDialogLayout(m_dialog.get(), expected);
}

struct OpenCase {
  const char* label;
  std::array<std::int32_t, 4> flags;
  // Expected for the boxes and for the fields' enabled state alike, since a field is enabled
  // exactly when its box is checked.
  const char* boxes;
};

TEST_F(NtpDialogTest, OpensWithTheCallersServers) {
  const OpenCase cases[] = {
      {"server 1 only", {1, 0, 0, 0}, "1000"},
      {"any non-zero flag is on", {5, 0, -1, 255}, "1011"},
      {"all off", {0, 0, 0, 0}, "0000"},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.label);
    Set(c.flags, {Ip(10, 1, 0, 1), 0, Ip(192, 168, 1, 5), Ip(255, 255, 255, 255)});
    ASSERT_TRUE(m_dialog->TransferDataToWindow());
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(FieldsEnabled(), c.boxes);
    EXPECT_EQ(Field(0)->GetValue(), "10.1.0.1");
    EXPECT_EQ(Field(1)->GetValue(), "0.0.0.0");
    EXPECT_EQ(Field(2)->GetValue(), "192.168.1.5");
    EXPECT_EQ(Field(3)->GetValue(), "255.255.255.255");
  }
}

TEST_F(NtpDialogTest, ClickingABoxSwitchesItsFieldAtOnce) {
  m_dialog->InitDialog();
  struct Step {
    int box;
    const char* fields;
  };
  // The clicks add up, starting from "1000" as the fixture set it: box 1 goes off, 3 and 4 come
  // on, 1 returns, 3 goes off.
  const Step steps[] = {{0, "0000"}, {2, "0010"}, {3, "0011"}, {0, "1011"}, {2, "1001"}};
  for (const Step& s : steps) {
    SCOPED_TRACE("click box " + std::to_string(s.box + 1));
    Click(Box(s.box));
    EXPECT_EQ(FieldsEnabled(), s.fields);
    EXPECT_EQ(Field(0)->GetValue(), "10.1.0.1");  // never cleared
  }
}

TEST_F(NtpDialogTest, OkParsesAllFourAndReadsFlagsAsZeroOrOne) {
  Set({5, 0, 1, 0}, {Ip(10, 1, 0, 1), 0, Ip(10, 0, 0, 9), 0});
  const int result = OperateDialog(m_dialog.get(), [&] {
    Click(Box(2));                       // server 3 off, its text kept
    TypeInto(Field(1), "1.2.3");         // disabled: not validated, parses to 0
    Field(3)->ChangeValue("300.1.2.3");  // disabled: parsed as it stands
    TypeInto(Field(0), "172.16.0.1");
  });
  ASSERT_EQ(result, wxID_OK);
  const std::int32_t flags[] = {1, 0, 0, 0};
  // Each part of an address keeps only its low eight bits, so 300 becomes 300 - 256 = 44, while
  // the three-part "1.2.3" gives 0.
  const std::uint32_t servers[] = {Ip(172, 16, 0, 1), 0, Ip(10, 0, 0, 9), Ip(44, 1, 2, 3)};
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE("server " + std::to_string(k + 1));
    EXPECT_EQ(m_dialog->GetEnabled(k), flags[k]);
    EXPECT_EQ(m_dialog->GetServer(k), servers[k]);
  }
  EXPECT_EQ(FieldsEnabled(), "1000");
}

struct RefusalCase {
  // Counted from 0; the name in the expected message box is one higher.
  int server;
  const char* text;
};

TEST_F(NtpDialogTest, OkRefusesMalformedEnabledServers) {
  const RefusalCase cases[] = {
      {0, "300.1.2.3"}, {0, "10.0.0"}, {0, ""}, {2, "1.2.3.4.5"}, {3, "10.x.0.1"},
  };
  for (const RefusalCase& c : cases) {
    const std::string name = "NTP Server " + std::to_string(c.server + 1);
    SCOPED_TRACE(name + " \"" + c.text + "\"");
    Set({1, 0, 0, 0}, {Ip(10, 1, 0, 1), 0, 0, 0});
    int result = wxID_NONE;
    wxTEST_DIALOG(result = OperateDialog(m_dialog.get(),
                                         [&] {
                                           // Server 1 starts checked, so an unconditional click
                                           // would switch it off and its text would no longer be
                                           // validated.
                                           if (!Box(c.server)->GetValue()) Click(Box(c.server));
                                           // Set directly, because the key filter would stop a
                                           // typed letter such as the x in "10.x.0.1".
                                           Field(c.server)->ChangeValue(c.text);
                                         }),
                  ExpectValidationConflict(name, c.text));
    EXPECT_EQ(result, wxID_NONE);
    EXPECT_EQ(m_dialog->GetServer(0), Ip(10, 1, 0, 1));  // nothing transferred
    EXPECT_EQ(m_dialog->GetEnabled(0), 1);
  }
}

TEST_F(NtpDialogTest, TypedLettersNeverReachAServerField) {
  m_dialog->InitDialog();
  // This switch is static and shared by all validators, so it is put back at the end of the test.
  wxValidator::SuppressBellOnError();
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("server " + std::to_string(k + 1));
    EXPECT_FALSE(KeyPasses(Field(k), 'a'));
    EXPECT_FALSE(KeyPasses(Field(k), ','));
    EXPECT_TRUE(KeyPasses(Field(k), '9'));
    EXPECT_TRUE(KeyPasses(Field(k), '.'));
  }
  wxValidator::SuppressBellOnError(false);
}

TEST_F(NtpDialogTest, CancelLeavesEveryMemberAsSet) {
  // The flag 7 is telling: a transfer back from the checkbox would turn it into 1, so finding 7
  // afterwards shows that none took place.
  Set({1, 0, 7, 0}, {Ip(10, 1, 0, 1), Ip(10, 1, 0, 2), Ip(10, 1, 0, 3), Ip(10, 1, 0, 4)});
  const int result = CancelDialog(m_dialog.get(), [&] {
    Click(Box(0));
    Click(Box(1));
    TypeInto(Field(2), "9.9.9.9");
  });
  EXPECT_EQ(result, wxID_CANCEL);
  const std::int32_t flags[] = {1, 0, 7, 0};
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE("server " + std::to_string(k + 1));
    EXPECT_EQ(m_dialog->GetEnabled(k), flags[k]);
    EXPECT_EQ(m_dialog->GetServer(k), Ip(10, 1, 0, static_cast<int>(k) + 1));
  }
}

}  // namespace
}  // namespace tesk::test
