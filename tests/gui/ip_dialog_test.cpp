// SPDX-License-Identifier: MIT

// The network dialog on its own: layout, the enabling rule, both transfers,
// and the validators that guard OK.
#include "dialogs/ip_dialog.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/gui/gui_test.h"
#include "tests/gui/settings_checks.h"
#include "tests/gui/sizer_outline.h"
#include "units/format.h"

namespace tesk::test {
namespace {

// Drives one network dialog without the main window and checks what it shows and what it hands
// back. The fixture builds a parent frame and a dialog whose members already hold a static
// configuration, so each test changes only what it is about. Data makes a round trip: members go
// to the controls at initialisation, a test edits the controls, and OK validates the enabled
// fields and then reads every control back into the members. Checks on control text therefore need
// a transfer first, except where the state at creation is the subject.
const int kAddressFields[] = {ID_IP_ADDRESS, ID_IP_SUBNET, ID_IP_GATEWAY};

class IpDialogTest : public testing::Test {
 protected:
  IpDialogTest() : m_parent(new wxFrame(nullptr, wxID_ANY, "parent")) {
    // The dialog is a child of the frame but is held by a unique_ptr, so its lifetime ends here in
    // the fixture and not with the parent.
    m_dialog = std::make_unique<CIPDialog>(m_parent, wxID_ANY, "Tesk: Change Network settings");
    m_dialog->SetHostName("clock-1");
    m_dialog->SetAddress(Ip(192, 168, 1, 20));
    m_dialog->SetSubnet(Ip(255, 255, 255, 0));
    m_dialog->SetGateway(Ip(192, 168, 1, 1));
    // Mode 0 is the one that enables the address fields, so tests that type into them need no
    // further setup.
    m_dialog->SetIpMode(0);
  }
  // The order matters: deleting the dialog first takes it off the frame's child list. Were the
  // frame destroyed first, it would delete the dialog too, and the unique_ptr would then delete it
  // a second time.
  ~IpDialogTest() override {
    m_dialog.reset();
    m_parent->Destroy();
  }

  // The cast gives null when the id is missing or belongs to another class of control, and callers
  // dereference the result unchecked, so pass only ids of text fields.
  wxTextCtrl* Text(int id) const { return wxDynamicCast(m_dialog->FindWindow(id), wxTextCtrl); }
  wxComboBox* Mode() const { return wxDynamicCast(m_dialog->FindWindow(ID_IP_MODE), wxComboBox); }
  // Enabled state of the address, subnet and gateway fields, as "111" or "000".
  std::string FieldsEnabled() const {
    std::string s;
    for (int id : kAddressFields) s += Text(id)->IsEnabled() ? '1' : '0';
    return s;
  }

  wxFrame* m_parent;
  std::unique_ptr<CIPDialog> m_dialog;
};

TEST_F(IpDialogTest, FixedIdentityAndFrame) {
  // The fixture passes wxID_ANY, yet the id is 12000: the dialog uses its own id whatever the
  // caller gives.
  EXPECT_EQ(m_dialog->GetId(), 12000);
  EXPECT_EQ(m_dialog->GetName(), "dialog");
  EXPECT_EQ(m_dialog->GetTitle(), "Tesk: Change Network settings");
  EXPECT_EQ(m_dialog->GetParent(), m_parent);
  // The mask limits the comparison to these six bits. Caption and system menu must be set, the
  // close box, resize border, maximize and minimize boxes must be clear, and other style bits may
  // change freely.
  EXPECT_EQ(m_dialog->GetWindowStyleFlag() & (wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX |
                                              wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxMINIMIZE_BOX),
            wxCAPTION | wxSYSTEM_MENU);
  // This extra style stops command events from the controls propagating past the dialog to its
  // parent window.
  EXPECT_TRUE(m_dialog->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
  EXPECT_STREQ(m_dialog->GetClassInfo()->GetClassName(), L"CIPDialog");
  EXPECT_TRUE(m_dialog->IsKindOf(wxCLASSINFO(wxDialog)));
  // Not dynamic means the class info has no creating function, so the class cannot be instantiated
  // by name.
  EXPECT_FALSE(m_dialog->GetClassInfo()->IsDynamic());
}

// Before the first transfer, the controls show what creation put there.
TEST_F(IpDialogTest, ControlsAsCreated) {
  EXPECT_EQ(Text(ID_IP_HOST_NAME)->GetValue(), "");
  // "Static" is not one of the three entries below. The box can show it because it is editable,
  // and the first transfer in mode 0 replaces it with "Static IP".
  EXPECT_EQ(Mode()->GetValue(), "Static");
  ASSERT_EQ(Mode()->GetCount(), 3u);
  EXPECT_EQ(Mode()->GetString(0), "Static IP");
  EXPECT_EQ(Mode()->GetString(1), "DHCP");
  EXPECT_EQ(Mode()->GetString(2), "Full DHCP");
  EXPECT_FALSE(Mode()->HasFlag(wxCB_READONLY));
  for (int id : kAddressFields) EXPECT_EQ(Text(id)->GetValue(), "000.000.000.000") << "id " << id;

  ASSERT_NE(Text(ID_IP_HOST_NAME)->GetToolTip(), nullptr);
  EXPECT_EQ(Text(ID_IP_HOST_NAME)->GetToolTip()->GetTip(), "Hostname, up to 32 characters\n");
  ASSERT_NE(Text(ID_IP_ADDRESS)->GetToolTip(), nullptr);
  EXPECT_EQ(Text(ID_IP_ADDRESS)->GetToolTip()->GetTip(),
            "Four [0-255] decimal numbers separated by periods\nFormat: A.B.C.D\nEx.: 10.1.0.100");
  EXPECT_EQ(Text(ID_IP_SUBNET)->GetToolTip(), nullptr);
  EXPECT_EQ(Text(ID_IP_GATEWAY)->GetToolTip(), nullptr);

  // Every control is the dialog's own child, the boxes included.
  for (int id : std::initializer_list<int>{ID_IP_MODE, ID_IP_HOST_NAME, ID_IP_ADDRESS, ID_IP_SUBNET,
                                           ID_IP_GATEWAY, wxID_OK, wxID_CANCEL}) {
    ASSERT_NE(m_dialog->FindWindow(id), nullptr) << "id " << id;
    EXPECT_EQ(m_dialog->FindWindow(id)->GetParent(), m_dialog.get()) << "id " << id;
  }
}

TEST_F(IpDialogTest, FieldsSizedByTheirSampleText) {
  const wxSize name = m_dialog->GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  const wxSize address = m_dialog->GetTextExtent("000000000000000");
  EXPECT_EQ(Text(ID_IP_HOST_NAME)->GetMinSize(), wxSize(name.x + 10, name.y + 10));
  for (int id : kAddressFields) {
    EXPECT_EQ(Text(id)->GetMinSize(), wxSize(address.x + 10, address.y + 10)) << "id " << id;
  }
}

// The whole layout, top to bottom: every item's proportion, flags and
// border, and what it holds.
TEST_F(IpDialogTest, WholeLayoutTopToBottom) {
  // Two spaces of indent mean one level of sizer nesting. For example, "    0 ALL 10 field 12002"
  // is an item inside the box: proportion 0, border on all sides, 10 wide, holding field 12002.
  const std::vector<std::string> expected = {
      "0 ALL|CENTER_H 10 vbox",
      "  0 ALL 5 text 5105 'Please select Network configuration \\nfor clock unit.'",
      "  0 ALL|CENTER_H 5 spacer 5x5",
      "  0 ALL|CENTER_H 5 box 'Host Name' vertical",
      "    0 ALL 10 field 12002",
      "  0 ALL|CENTER_H 5 spacer 5x5",
      "  0 ALL|CENTER 0 text 5105 'IP Mode'",
      "  0 ALL|CENTER 0 combo 12001",
      "  0 ALL|CENTER_H 5 spacer 5x5",
      "  0 ALL|CENTER_H 5 box 'Static IP Settings' vertical",
      "    0 ALL 2 text 5105 'IP Address'",
      "    0 ALL|CENTER 10 field 12003",
      "    0 ALL 2 text 5105 'Subnet'",
      "    0 ALL|CENTER 10 field 12004",
      "    0 ALL 2 text 5105 'Gateway'",
      "    0 ALL|CENTER 10 field 12005",
      "  0 CENTER 0 hbox",
      "    0 ALL|CENTER_V 5 button 5100 '&OK'",
      "    0 ALL|CENTER_V 5 button 5101 '&Cancel'",
  };
  ExpectDialogLayout(m_dialog.get(), expected);
}

struct OpenCase {
  std::int32_t mode;
  const char* shown;  // mode box text
  int selection;
  const char* enabled;  // address, subnet, gateway
};

TEST_F(IpDialogTest, OpensInTheCallersMode) {
  // Only mode 0 enables the fields. Values outside 0 to 2 leave the box empty with no selection,
  // and the fields are disabled as for DHCP.
  const OpenCase cases[] = {
      {0, "Static IP", 0, "111"},  {1, "DHCP", 1, "000"},        {2, "Full DHCP", 2, "000"},
      {3, "", wxNOT_FOUND, "000"}, {-1, "", wxNOT_FOUND, "000"}, {255, "", wxNOT_FOUND, "000"},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE("IP mode " + std::to_string(c.mode));
    // One dialog serves all cases, so each transfer must also undo the last one: mode 3 follows
    // mode 2 and has to clear "Full DHCP" from the box.
    m_dialog->SetIpMode(c.mode);
    ASSERT_TRUE(m_dialog->TransferDataToWindow());
    EXPECT_EQ(Mode()->GetValue(), c.shown);
    EXPECT_EQ(Mode()->GetSelection(), c.selection);
    EXPECT_EQ(FieldsEnabled(), c.enabled);
    // Disabled or not, the fields show the unit's addresses.
    EXPECT_EQ(Text(ID_IP_HOST_NAME)->GetValue(), "clock-1");
    EXPECT_EQ(Text(ID_IP_ADDRESS)->GetValue(), "192.168.1.20");
    EXPECT_EQ(Text(ID_IP_SUBNET)->GetValue(), "255.255.255.0");
    EXPECT_EQ(Text(ID_IP_GATEWAY)->GetValue(), "192.168.1.1");
  }
}

TEST_F(IpDialogTest, EveryModeChoiceReappliesTheEnablingRule) {
  // Starting in DHCP makes the first step, choosing 0, a real change from disabled to enabled.
  m_dialog->SetIpMode(1);
  m_dialog->InitDialog();
  ASSERT_EQ(FieldsEnabled(), "000");
  struct Step {
    int choice;
    const char* enabled;
  };
  // Both directions are covered, and 2 is chosen twice in a row to show that repeating a choice
  // does not toggle the fields.
  const Step steps[] = {{0, "111"}, {1, "000"}, {0, "111"}, {2, "000"}, {2, "000"}, {0, "111"}};
  for (const Step& s : steps) {
    SCOPED_TRACE("choose " + std::to_string(s.choice));
    Choose(Mode(), s.choice);
    EXPECT_EQ(FieldsEnabled(), s.enabled);
    EXPECT_EQ(m_dialog->GetIpMode(), s.choice);  // written on every choice
    // Switching a field off never clears it.
    EXPECT_EQ(Text(ID_IP_ADDRESS)->GetValue(), "192.168.1.20");
  }
}

TEST_F(IpDialogTest, OkReadsEveryControlBack) {
  const int result = OperateDialog(m_dialog.get(), [&] {
    TypeInto(Text(ID_IP_HOST_NAME), " Lobby clock #2 ");
    TypeInto(Text(ID_IP_ADDRESS), "10.1.0.100");
    TypeInto(Text(ID_IP_SUBNET), "255.0.0.0");
    // Leading zeros do not mean octal: "010" must read back as 10, not 8.
    TypeInto(Text(ID_IP_GATEWAY), "010.001.000.001");
  });
  ASSERT_EQ(result, wxID_OK);
  EXPECT_EQ(m_dialog->GetHostName(), " Lobby clock #2 ");  // untrimmed
  EXPECT_EQ(m_dialog->GetIpMode(), 0);
  EXPECT_EQ(m_dialog->GetAddress(), Ip(10, 1, 0, 100));
  EXPECT_EQ(m_dialog->GetSubnet(), Ip(255, 0, 0, 0));
  EXPECT_EQ(m_dialog->GetGateway(), Ip(10, 1, 0, 1));
}

// A mode the box does not offer comes back as no mode, and the fields stay
// as the unit gave them, disabled.
TEST_F(IpDialogTest, OkWithoutChoosingAnUnofferedModeGivesMinusOne) {
  // Mode 3 selects nothing, and the selection read back at OK is then -1, so the 3 does not
  // survive the round trip.
  m_dialog->SetIpMode(3);
  ASSERT_EQ(OperateDialog(m_dialog.get(), nullptr), wxID_OK);
  EXPECT_EQ(m_dialog->GetIpMode(), -1);
  EXPECT_EQ(FieldsEnabled(), "000");
  EXPECT_EQ(m_dialog->GetAddress(), Ip(192, 168, 1, 20));
}

// Disabled fields are not validated, but they are still read and parsed.
TEST_F(IpDialogTest, DisabledFieldsPassOkAndAreParsed) {
  const int result = OperateDialog(m_dialog.get(), [&] {
    Choose(Mode(), 1);
    TypeInto(Text(ID_IP_ADDRESS), "300.1.2.3");
    TypeInto(Text(ID_IP_SUBNET), "10.0.0");
    Text(ID_IP_GATEWAY)->ChangeValue("1.2.3.x");  // pasted
  });
  ASSERT_EQ(result, wxID_OK);
  EXPECT_EQ(m_dialog->GetIpMode(), 1);
  // Each part keeps only its low eight bits: 300 - 256 = 44. The three-part subnet fails the parse
  // as a whole and gives 0.
  EXPECT_EQ(m_dialog->GetAddress(), Ip(44, 1, 2, 3));
  EXPECT_EQ(m_dialog->GetSubnet(), 0u);
  EXPECT_EQ(m_dialog->GetGateway(), 0u);  // a part with a letter fails the parse
}

struct RefusalCase {
  int field;
  const char* fieldName;
  const char* text;
};

// In static mode a field that would not parse to what was typed keeps the
// dialog open, with a message naming the field and the focus on it.
TEST_F(IpDialogTest, OkRefusesMalformedEnabledAddresses) {
  // The cases cover a part above 255, too few and too many parts, an empty part, an empty field
  // and a letter.
  const RefusalCase cases[] = {
      {ID_IP_ADDRESS, "IP Address", "300.1.2.3"},
      {ID_IP_ADDRESS, "IP Address", "10.0.0"},
      {ID_IP_SUBNET, "Subnet", "255.255.255.256"},
      {ID_IP_GATEWAY, "Gateway", "1..2.3"},
      {ID_IP_GATEWAY, "Gateway", ""},
      {ID_IP_SUBNET, "Subnet", "1.2.3.4.5"},
      {ID_IP_ADDRESS, "IP Address", "10.a.0.1"},  // pasted past the key filter
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(std::string(c.fieldName) + " \"" + c.text + "\"");
    // Static mode must be set, since disabled fields skip validation and the bad text would be
    // accepted.
    m_dialog->SetIpMode(0);
    m_dialog->SetAddress(Ip(192, 168, 1, 20));
    int result = wxID_NONE;
    // The refusal opens a modal message. The macro answers it, where otherwise it would block the
    // run, and fails the test if the expected message never appears.
    wxTEST_DIALOG(
        result = OperateDialog(m_dialog.get(), [&] { Text(c.field)->ChangeValue(c.text); }),
        ExpectValidationConflict(c.fieldName, c.text));
    EXPECT_EQ(result, wxID_NONE);
    // Nothing was transferred: the members are as the caller set them.
    EXPECT_EQ(m_dialog->GetAddress(), Ip(192, 168, 1, 20));
  }
}

TEST_F(IpDialogTest, OkAcceptsWellFormedAddressesWithLeadingZeros) {
  const int result = OperateDialog(m_dialog.get(), [&] {
    TypeInto(Text(ID_IP_ADDRESS), "000.000.000.000");
    TypeInto(Text(ID_IP_SUBNET), "255.255.255.000");
    TypeInto(Text(ID_IP_GATEWAY), "0.0.0.0");
  });
  ASSERT_EQ(result, wxID_OK);
  // A valid all-zero address gives the same 0 as a failed parse, so the number alone cannot tell
  // them apart. The validator has to refuse bad text before it is read.
  EXPECT_EQ(m_dialog->GetAddress(), 0u);
  EXPECT_EQ(m_dialog->GetSubnet(), Ip(255, 255, 255, 0));
}

TEST_F(IpDialogTest, HostNameMustBeAscii) {
  int result = wxID_NONE;
  // ChangeValue bypasses the key filter, so this refusal comes from the check made at OK, as it
  // would for pasted text.
  wxTEST_DIALOG(
      result = OperateDialog(
          m_dialog.get(),
          [&] { Text(ID_IP_HOST_NAME)->ChangeValue(wxString::FromUTF8("Uhr-\xC3\xBC")); }),
      wxExpectModal<wxMessageDialog>(wxID_OK));
  EXPECT_EQ(result, wxID_NONE);
  EXPECT_EQ(m_dialog->GetHostName(), "clock-1");
}

TEST_F(IpDialogTest, FortyCharacterHostNameAcceptedUnchanged) {
  // 26 letters, 10 digits and 4 more letters make 40 characters. The dialog neither refuses nor
  // cuts them despite the tooltip's 32; the cut happens when the datagram is built.
  const wxString name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  ASSERT_EQ(OperateDialog(m_dialog.get(), [&] { TypeInto(Text(ID_IP_HOST_NAME), name); }), wxID_OK);
  EXPECT_EQ(m_dialog->GetHostName(), name);
}

TEST_F(IpDialogTest, KeysTheFieldsLetThrough) {
  m_dialog->InitDialog();
  struct KeyCase {
    int field;
    wxChar key;
    bool passes;
  };
  const KeyCase cases[] = {
      {ID_IP_HOST_NAME, 'a', true},    {ID_IP_HOST_NAME, ' ', true}, {ID_IP_HOST_NAME, '~', true},
      {ID_IP_HOST_NAME, 0xFC, false},  // outside ASCII
      {ID_IP_ADDRESS, 'a', false},     {ID_IP_ADDRESS, '7', true},   {ID_IP_ADDRESS, '.', true},
      {ID_IP_ADDRESS, ' ', false},     {ID_IP_SUBNET, '-', false},   {ID_IP_GATEWAY, '0', true},
      {ID_IP_GATEWAY, WXK_BACK, true},  // editing keys always pass
  };
  // Rejected keys would ring the bell. The setting is global to all validators, so it is switched
  // back after the loop, and the loop uses EXPECT rather than ASSERT so that a failure cannot skip
  // that.
  wxValidator::SuppressBellOnError();
  for (const KeyCase& c : cases) {
    SCOPED_TRACE("field " + std::to_string(c.field) + " key " + std::to_string(int(c.key)));
    EXPECT_EQ(KeyPasses(Text(c.field), c.key), c.passes);
  }
  wxValidator::SuppressBellOnError(false);
}

// The mode is left out here because it is written to its member as soon as it is chosen, while the
// name and addresses wait for OK.
TEST_F(IpDialogTest, CancelTransfersNothing) {
  const int result = CancelDialog(m_dialog.get(), [&] {
    TypeInto(Text(ID_IP_HOST_NAME), "other");
    TypeInto(Text(ID_IP_ADDRESS), "10.9.9.9");
  });
  EXPECT_EQ(result, wxID_CANCEL);
  EXPECT_EQ(m_dialog->GetHostName(), "clock-1");
  EXPECT_EQ(m_dialog->GetAddress(), Ip(192, 168, 1, 20));
}

}  // namespace
}  // namespace tesk::test
