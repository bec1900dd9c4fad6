// SPDX-License-Identifier: MIT

// Update NTP Servers inside the real frame: the checks in their order, the
// dialog filled from the stored status reply, and the one set-NTP datagram
// that OK sends.
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <string>

#include "dialogs/ntp_dialog.h"
#include "tests/gui/frame_fixture.h"
#include "tests/gui/settings_checks.h"

namespace tesk::test {
namespace {

const char kNoStatus[] = "Currently selected Clock software does not support this operation";
const char kFullDhcp[] =
    "Currently selected unit is set for full DHCP mode.\n\nNTP time servers are configured via "
    "option 42 on your DHCP server\n\nContact your Network admin / IT support team for more "
    "information";

class NtpCommandTest : public FrameTest {
 protected:
  // Lists one unit, selected, with `status` as its stored reply unless
  // `withStatus` is false; forgets the status request the selection sent.
  void ListUnit(const AnnounceFields& unit, const StatusFields& status, bool withStatus = true) {
    m_unit = unit;
    Announce(unit);
    ASSERT_EQ(SelectedRow(), 0);
    if (withStatus) Status(status);
    m_sends.Clear();
  }

  void UpdateNtp(std::function<int(CNTPSDialog*)> operate) {
    wxTEST_DIALOG(Command(ID_UPDATE_NTP), ExpectDialog<CNTPSDialog>(std::move(operate)));
  }

  // The one datagram sent: to the unit's own address, by the 320-byte
  // routine, which always sets broadcast permission.
  Bytes SentToUnit() { return OnlyDatagramTo(m_unit.address, true, kSetNtpSize); }

  static wxTextCtrl* Field(CNTPSDialog* d, int k) {
    return wxDynamicCast(d->FindWindow(14001 + 2 * k), wxTextCtrl);
  }
  static wxCheckBox* Box(CNTPSDialog* d, int k) {
    return wxDynamicCast(d->FindWindow(14002 + 2 * k), wxCheckBox);
  }

  AnnounceFields m_unit;
};

// Server 1 enabled at 10.1.0.1, the others off at 0.0.0.0.
StatusFields OneServer() {
  StatusFields s;
  s.servers[0].enabled = 1;
  s.servers[0].address = Ip(10, 1, 0, 1);
  s.servers[0].status = 0x0C;
  s.servers[0].lockState = 4;
  return s;
}

// Set entry k (0-3) of a sent datagram.
Bytes Entry(const Bytes& sent, int k) {
  const std::size_t at = 48 + 68 * static_cast<std::size_t>(k);
  if (sent.size() < at + 68) return {};
  return Bytes(sent.begin() + at, sent.begin() + at + 68);
}

Bytes EntryBytes(std::initializer_list<int> first8) {
  Bytes b;
  for (int v : first8) b.push_back(static_cast<std::uint8_t>(v));
  b.resize(68, 0);
  return b;
}

TEST_F(NtpCommandTest, UnchangedServersGoOutToTheByte) {
  ListUnit(AnnounceFields{}, OneServer());
  UpdateNtp([&](CNTPSDialog* d) {
    EXPECT_EQ(d->GetTitle(), "Tesk: NTP Servers");
    EXPECT_EQ(d->GetParent(), m_frame);
    return OperateDialog(d, [&] {
      EXPECT_TRUE(Box(d, 0)->GetValue());
      EXPECT_TRUE(Field(d, 0)->IsEnabled());
      EXPECT_EQ(Field(d, 0)->GetValue(), "10.1.0.1");
      for (int k = 1; k < 4; ++k) {
        EXPECT_FALSE(Box(d, k)->GetValue()) << "server " << k + 1;
        EXPECT_FALSE(Field(d, k)->IsEnabled()) << "server " << k + 1;
        EXPECT_EQ(Field(d, k)->GetValue(), "0.0.0.0") << "server " << k + 1;
      }
    });
  });
  Bytes expected = {0x37, 0x00, 0x00, 0x00};                                    // type 55
  expected.insert(expected.end(), m_unit.unitId.begin(), m_unit.unitId.end());  // 4-15
  expected.resize(48, 0);                                                       // 16-47
  const Bytes entry1 = EntryBytes({0x00, 0x01, 0x00, 0x00, 0x0A, 0x01, 0x00, 0x01});
  expected.insert(expected.end(), entry1.begin(), entry1.end());
  expected.resize(320, 0);  // entries 2-4: 68 zero bytes each
  EXPECT_EQ(SentToUnit(), expected);
}

TEST_F(NtpCommandTest, EachEntryCarriesWhatTheDialogShows) {
  StatusFields status = OneServer();
  status.servers[1].enabled = 7;  // any non-zero byte is on
  status.servers[1].address = Ip(10, 0, 0, 8);
  status.servers[2].enabled = 1;
  status.servers[2].address = Ip(10, 0, 0, 9);
  status.servers[3].address = Ip(172, 16, 5, 5);  // off, address kept
  ListUnit(AnnounceFields{}, status);
  UpdateNtp([&](CNTPSDialog* d) {
    return OperateDialog(d, [&] {
      EXPECT_TRUE(Box(d, 1)->GetValue());
      Click(Box(d, 2));  // server 3 off while it holds 10.0.0.9
    });
  });
  const Bytes sent = SentToUnit();
  EXPECT_EQ(Entry(sent, 0), EntryBytes({0, 1, 0, 0, 10, 1, 0, 1}));
  EXPECT_EQ(Entry(sent, 1), EntryBytes({0, 1, 0, 0, 10, 0, 0, 8}));  // 7 sent as 1
  EXPECT_EQ(Entry(sent, 2), EntryBytes({0, 0, 0, 0, 10, 0, 0, 9}));
  EXPECT_EQ(Entry(sent, 3), EntryBytes({0, 0, 0, 0, 172, 16, 5, 5}));
}

// The dialog takes the entries as the reply holds them, whatever source it
// names; a GPS reply leaves the record's NTP texts empty, yet the servers
// still show.
TEST_F(NtpCommandTest, DialogFilledFromTheStoredReplyWhateverItsSource) {
  StatusFields status = OneServer();
  status.syncSource = 2;
  ListUnit(AnnounceFields{}, status);
  UpdateNtp([&](CNTPSDialog* d) {
    return CancelDialog(d, [&] {
      EXPECT_TRUE(Box(d, 0)->GetValue());
      EXPECT_EQ(Field(d, 0)->GetValue(), "10.1.0.1");
    });
  });
  EXPECT_TRUE(m_sends.All().empty());
}

TEST_F(NtpCommandTest, LatestReplyFillsTheDialog) {
  ListUnit(AnnounceFields{}, OneServer());
  StatusFields later;
  later.servers[3].enabled = 1;
  later.servers[3].address = Ip(192, 168, 1, 5);
  Status(later);
  m_sends.Clear();
  UpdateNtp([&](CNTPSDialog* d) { return OperateDialog(d, nullptr); });
  const Bytes sent = SentToUnit();
  EXPECT_EQ(Entry(sent, 0), EntryBytes({0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Entry(sent, 3), EntryBytes({0, 1, 0, 0, 192, 168, 1, 5}));
}

TEST_F(NtpCommandTest, IpModeAboveDhcpIsRefused) {
  for (int mode = 0; mode <= 5; ++mode) {
    SCOPED_TRACE("IP mode " + std::to_string(mode));
    Command(ID_SCAN);
    AnnounceFields unit;
    unit.ipMode = static_cast<std::uint8_t>(mode);
    ListUnit(unit, OneServer());
    if (mode <= 1) {
      UpdateNtp([&](CNTPSDialog* d) { return OperateDialog(d, nullptr); });
      EXPECT_EQ(m_sends.Take().size(), 1u);
    } else {
      wxTEST_DIALOG(Command(ID_UPDATE_NTP), ExpectErrorBox(kFullDhcp));
      EXPECT_TRUE(m_sends.All().empty());
    }
  }
}

TEST_F(NtpCommandTest, ShortAnnounceWithAReplyOpensTheDialog) {
  AnnounceFields unit;
  unit.shortForm = true;
  unit.ipMode = 3;  // not part of the short form: reads 0
  ListUnit(unit, OneServer());
  UpdateNtp([&](CNTPSDialog* d) { return OperateDialog(d, nullptr); });
  EXPECT_EQ(SentToUnit().size(), 320u);
}

// Without a stored reply the unit is refused before its mode is looked at,
// and once the reply has been handled the same command opens the dialog.
TEST_F(NtpCommandTest, NoReplyYetIsRefusedBeforeTheFullDhcpTest) {
  for (int mode : {0, 2, 3}) {
    SCOPED_TRACE("IP mode " + std::to_string(mode));
    Command(ID_SCAN);
    AnnounceFields unit;
    unit.ipMode = static_cast<std::uint8_t>(mode);
    ListUnit(unit, StatusFields{}, false);
    wxTEST_DIALOG(Command(ID_UPDATE_NTP), ExpectErrorBox(kNoStatus));
    EXPECT_TRUE(m_sends.All().empty());
  }
  // The last unit, in full DHCP mode, now answers: the mode check applies.
  Status(OneServer());
  wxTEST_DIALOG(Command(ID_UPDATE_NTP), ExpectErrorBox(kFullDhcp));

  Command(ID_SCAN);
  ListUnit(AnnounceFields{}, StatusFields{}, false);
  wxTEST_DIALOG(Command(ID_UPDATE_NTP), ExpectErrorBox(kNoStatus));
  Status(OneServer());
  m_sends.Clear();
  UpdateNtp([&](CNTPSDialog* d) { return OperateDialog(d, nullptr); });
  EXPECT_EQ(m_sends.Take().size(), 1u);
}

TEST_F(NtpCommandTest, CancelSendsNothing) {
  ListUnit(AnnounceFields{}, OneServer());
  UpdateNtp([&](CNTPSDialog* d) {
    return CancelDialog(d, [&] {
      Click(Box(d, 0));
      Click(Box(d, 1));
      TypeInto(Field(d, 1), "10.9.9.9");
    });
  });
  EXPECT_TRUE(m_sends.All().empty());
}

// A slip in an enabled server field keeps the dialog open until corrected;
// a disabled field is not checked, and its parsed text still goes out.
TEST_F(NtpCommandTest, MalformedEnabledServerIsRefusedUntilCorrected) {
  for (const char* slip : {"300.1.2.3", "10.0.0"}) {
    SCOPED_TRACE(slip);
    Command(ID_SCAN);
    ListUnit(AnnounceFields{}, OneServer());
    wxTEST_DIALOG(Command(ID_UPDATE_NTP), ExpectDialog<CNTPSDialog>([&](CNTPSDialog* d) {
                    d->InitDialog();
                    TypeInto(Field(d, 0), slip);
                    EXPECT_FALSE(d->Validate());  // OK pressed: refused, still open
                    TypeInto(Field(d, 0), "10.1.0.2");
                    return d->Validate() && d->TransferDataFromWindow() ? wxID_OK : wxID_NONE;
                  }),
                  ExpectValidationConflict("NTP Server 1", slip));
    EXPECT_EQ(Entry(SentToUnit(), 0), EntryBytes({0, 1, 0, 0, 10, 1, 0, 2}));
  }
}

TEST_F(NtpCommandTest, MalformedDisabledServersPassAndAreSentAsParsed) {
  ListUnit(AnnounceFields{}, OneServer());
  UpdateNtp([&](CNTPSDialog* d) {
    return OperateDialog(d, [&] {
      Field(d, 1)->ChangeValue("300.1.2.3");
      Field(d, 2)->ChangeValue("10.0.0");
    });
  });
  const Bytes sent = SentToUnit();
  EXPECT_EQ(Entry(sent, 1), EntryBytes({0, 0, 0, 0, 44, 1, 2, 3}));
  EXPECT_EQ(Entry(sent, 2), EntryBytes({0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace tesk::test
