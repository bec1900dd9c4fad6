// SPDX-License-Identifier: MIT

// Update Network inside the real frame: the checks, the dialog filled from
// the announce, and the one set-network datagram that OK sends.
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <string>

#include "dialogs/ip_dialog.h"
#include "tests/gui/frame_fixture.h"
#include "tests/gui/settings_checks.h"

namespace tesk::test {
namespace {

class NetworkCommandTest : public FrameTest {
 protected:
  // Lists one unit (selected, as the first unit of a scan is) and forgets
  // the status request that the selection sent.
  void ListUnit(const AnnounceFields& fields) {
    m_unit = fields;
    Announce(fields);
    ASSERT_EQ(SelectedRow(), 0);
    m_sends.Clear();
  }

  // Runs Update Network with `operate` playing the operator in the dialog.
  void UpdateNetwork(std::function<int(CIPDialog*)> operate) {
    wxTEST_DIALOG(Command(ID_UPDATE_NETWORK), ExpectDialog<CIPDialog>(std::move(operate)));
  }

  // The one datagram the command sent: to the unit's own address, which
  // the variable-length routine sends to without broadcast permission.
  Bytes SentToUnit() { return OnlyDatagramTo(m_unit.address, false, kSetNetworkSize); }

  static wxTextCtrl* Text(CIPDialog* d, int id) {
    return wxDynamicCast(d->FindWindow(id), wxTextCtrl);
  }
  static wxComboBox* Mode(CIPDialog* d) {
    return wxDynamicCast(d->FindWindow(ID_IP_MODE), wxComboBox);
  }

  AnnounceFields m_unit;
};

Bytes Slice(const Bytes& b, std::size_t from, std::size_t size) {
  if (b.size() < from + size) return {};
  return Bytes(b.begin() + from, b.begin() + from + size);
}

TEST_F(NetworkCommandTest, StaticSettingsGoOutToTheByte) {
  AnnounceFields fields;
  fields.ipMode = 0;
  ListUnit(fields);
  UpdateNetwork([&](CIPDialog* d) {
    EXPECT_EQ(d->GetTitle(), "Tesk: Change Network settings");
    EXPECT_EQ(d->GetParent(), m_frame);
    return OperateDialog(d, [&] {
      EXPECT_EQ(Mode(d)->GetValue(), "Static IP");
      TypeInto(Text(d, ID_IP_HOST_NAME), "CLOCK1");
      TypeInto(Text(d, ID_IP_ADDRESS), "192.168.1.30");
      TypeInto(Text(d, ID_IP_SUBNET), "255.255.255.0");
      TypeInto(Text(d, ID_IP_GATEWAY), "192.168.1.1");
    });
  });
  Bytes expected = {0x05, 0x00, 0x00, 0x00};                                    // type 5
  expected.insert(expected.end(), m_unit.unitId.begin(), m_unit.unitId.end());  // 4-15
  expected.resize(48, 0);                                                       // 16-47
  for (int b : {0x00, 0x00, 0x00, 0x00,                                         // 48: static
                0xC0, 0xA8, 0x01, 0x1E,                                         // 52: 192.168.1.30
                0xFF, 0xFF, 0xFF, 0x00,                                         // 56: 255.255.255.0
                0xC0, 0xA8, 0x01, 0x01}) {                                      // 60: 192.168.1.1
    expected.push_back(static_cast<std::uint8_t>(b));
  }
  expected.resize(138, 0);  // 64-137
  for (char c : std::string("CLOCK1")) expected.push_back(static_cast<std::uint8_t>(c));
  expected.resize(266, 0);  // to the end
  EXPECT_EQ(SentToUnit(), expected);
}

// The dialog opens with what the announce bytes say, even where the record's
// display text says something else ("Not reported" before version 438).
TEST_F(NetworkCommandTest, DialogFilledFromTheAnnounce) {
  AnnounceFields fields;
  fields.hostName = "lobby-clock";
  fields.address = Ip(10, 20, 30, 40);
  fields.subnet = Ip(255, 255, 0, 0);
  fields.gateway = Ip(10, 20, 0, 1);
  fields.softwareVersion = 0x0100;
  fields.ipMode = 1;
  ListUnit(fields);
  UpdateNetwork([&](CIPDialog* d) {
    return CancelDialog(d, [&] {
      EXPECT_EQ(Text(d, ID_IP_HOST_NAME)->GetValue(), "lobby-clock");
      EXPECT_EQ(Mode(d)->GetValue(), "DHCP");
      EXPECT_EQ(Text(d, ID_IP_ADDRESS)->GetValue(), "10.20.30.40");
      EXPECT_EQ(Text(d, ID_IP_SUBNET)->GetValue(), "255.255.0.0");
      EXPECT_EQ(Text(d, ID_IP_GATEWAY)->GetValue(), "10.20.0.1");
      EXPECT_FALSE(Text(d, ID_IP_ADDRESS)->IsEnabled());
    });
  });
  EXPECT_TRUE(m_sends.All().empty());
}

struct ModeCase {
  const char* label;
  std::uint8_t announced;
  int choose;  // -1: leave the box as it opened
  const char* opensWith;
  Bytes modeBytes;
  bool addressesSent;
};

TEST_F(NetworkCommandTest, ModeDecidesWhetherAddressesAreSent) {
  const ModeCase cases[] = {
      {"static kept", 0, -1, "Static IP", {0, 0, 0, 0}, true},
      {"switched to DHCP", 0, 1, "Static IP", {1, 0, 0, 0}, false},
      {"switched to full DHCP", 0, 2, "Static IP", {2, 0, 0, 0}, false},
      {"DHCP switched to static", 1, 0, "DHCP", {0, 0, 0, 0}, true},
      {"full DHCP kept", 2, -1, "Full DHCP", {2, 0, 0, 0}, false},
      {"mode 3 shows no entry", 3, -1, "", {0xFF, 0xFF, 0xFF, 0xFF}, false},
      {"mode 3 switched to static", 3, 0, "", {0, 0, 0, 0}, true},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.label);
    Command(ID_SCAN);
    AnnounceFields fields;
    fields.ipMode = c.announced;
    ListUnit(fields);
    UpdateNetwork([&](CIPDialog* d) {
      return OperateDialog(d, [&] {
        EXPECT_EQ(Mode(d)->GetValue(), c.opensWith);
        if (c.choose >= 0) Choose(Mode(d), c.choose);
        // Typed whatever the mode: only static mode may send them.
        TypeInto(Text(d, ID_IP_ADDRESS), "10.0.0.5");
        TypeInto(Text(d, ID_IP_SUBNET), "255.0.0.0");
        TypeInto(Text(d, ID_IP_GATEWAY), "10.0.0.1");
      });
    });
    const Bytes sent = SentToUnit();
    EXPECT_EQ(Slice(sent, 48, 4), c.modeBytes);
    const Bytes addresses =
        c.addressesSent ? Bytes{10, 0, 0, 5, 255, 0, 0, 0, 10, 0, 0, 1} : Bytes(12, 0);
    EXPECT_EQ(Slice(sent, 52, 12), addresses);
  }
}

struct NameCase {
  const char* label;
  std::string typed;
  std::string field;  // what bytes 138-169 hold, zeros after it
};

TEST_F(NetworkCommandTest, HostNameFieldHoldsTheFirst32Characters) {
  const std::string n32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  const NameCase cases[] = {
      {"empty", "", ""},
      {"exactly 32, no terminating zero", n32, n32},
      {"40, cut to 32", n32 + "6789abcd", n32},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.label);
    Command(ID_SCAN);
    ListUnit(AnnounceFields{});
    UpdateNetwork([&](CIPDialog* d) {
      return OperateDialog(d, [&] { TypeInto(Text(d, ID_IP_HOST_NAME), c.typed); });
    });
    Bytes field(c.field.begin(), c.field.end());
    field.resize(32, 0);
    const Bytes sent = SentToUnit();
    EXPECT_EQ(Slice(sent, 138, 32), field);
    EXPECT_EQ(Slice(sent, 170, 96), Bytes(96, 0));
  }
}

// A 76-byte announce has no IP mode byte; widened, it reads as static.
TEST_F(NetworkCommandTest, ShortAnnounceOpensInStaticMode) {
  AnnounceFields fields;
  fields.shortForm = true;
  fields.ipMode = 1;  // not part of the short form
  ListUnit(fields);
  UpdateNetwork([&](CIPDialog* d) {
    return OperateDialog(d, [&] {
      EXPECT_EQ(Mode(d)->GetValue(), "Static IP");
      EXPECT_TRUE(Text(d, ID_IP_ADDRESS)->IsEnabled());
    });
  });
  const Bytes sent = SentToUnit();
  EXPECT_EQ(Slice(sent, 48, 4), Bytes(4, 0));
  EXPECT_EQ(Slice(sent, 52, 4), Bytes({192, 168, 1, 20}));  // as announced
}

TEST_F(NetworkCommandTest, CancelSendsNothing) {
  ListUnit(AnnounceFields{});
  UpdateNetwork([&](CIPDialog* d) {
    return CancelDialog(d, [&] {
      Choose(Mode(d), 0);
      TypeInto(Text(d, ID_IP_HOST_NAME), "renamed");
    });
  });
  EXPECT_TRUE(m_sends.All().empty());
}

// A slip in an enabled address field keeps the dialog open; the operator
// corrects it and the corrected address is what goes out.
TEST_F(NetworkCommandTest, MalformedStaticAddressIsRefusedUntilCorrected) {
  struct Slip {
    int field;
    const char* name;
    const char* typed;
  };
  const Slip slips[] = {{ID_IP_ADDRESS, "IP Address", "300.1.2.3"},
                        {ID_IP_ADDRESS, "IP Address", "10.0.0"},
                        {ID_IP_GATEWAY, "Gateway", "192.168.1"}};
  for (const Slip& s : slips) {
    SCOPED_TRACE(std::string(s.name) + " " + s.typed);
    Command(ID_SCAN);
    AnnounceFields fields;
    fields.ipMode = 0;
    ListUnit(fields);
    wxTEST_DIALOG(Command(ID_UPDATE_NETWORK), ExpectDialog<CIPDialog>([&](CIPDialog* d) {
                    d->InitDialog();
                    TypeInto(Text(d, s.field), s.typed);
                    EXPECT_FALSE(d->Validate());  // OK pressed: refused, still open
                    TypeInto(Text(d, s.field), "192.168.1.77");
                    return d->Validate() && d->TransferDataFromWindow() ? wxID_OK : wxID_NONE;
                  }),
                  ExpectValidationConflict(s.name, s.typed));
    const Bytes sent = SentToUnit();
    const std::size_t at = s.field == ID_IP_ADDRESS ? 52 : 60;
    EXPECT_EQ(Slice(sent, at, 4), Bytes({192, 168, 1, 77}));
  }
}

// Outside static mode the address fields are neither checked nor sent.
TEST_F(NetworkCommandTest, MalformedAddressesPassInDhcpMode) {
  ListUnit(AnnounceFields{});  // announces DHCP
  UpdateNetwork([&](CIPDialog* d) {
    return OperateDialog(d, [&] {
      TypeInto(Text(d, ID_IP_ADDRESS), "300.1.2.3");
      TypeInto(Text(d, ID_IP_SUBNET), "10.0.0");
    });
  });
  const Bytes sent = SentToUnit();
  EXPECT_EQ(Slice(sent, 48, 4), Bytes({1, 0, 0, 0}));
  EXPECT_EQ(Slice(sent, 52, 12), Bytes(12, 0));
}

}  // namespace
}  // namespace tesk::test
