// SPDX-License-Identifier: MIT

// Two units in the real frame, and replies that arrive after the operator
// has moved from one to the other. A status reply or a zone table names no
// unit: only the address it came from tells whose it is, so a reply from
// unit A must never be shown under unit B, fill B's dialogs or be sent to
// B. A unit that announces no address of its own (0.0.0.0, or the limited
// broadcast) may answer from any address, and takes what arrives.
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "dialogs/ntp_dialog.h"
#include "dialogs/tz_dialog.h"
#include "dialogs/tz_dialog_probe.h"
#include "protocol/screening.h"
#include "protocol/unit_event.h"
#include "tests/gui/zone_fixture.h"

namespace tesk::test {
namespace {

const char kNoStatus[] = "Currently selected Clock software does not support this operation";

// Where a set-NTP datagram carries server 1's address.
constexpr std::size_t kServer1 = set_ntp::EntryOffset(0) + set_ntp::kEntryAddress;

struct SecondUnit {
  const char* name;
  std::uint32_t address;  // what B announces
  bool takesAnyReply;     // B answers from addresses it does not announce
};

const SecondUnit kSecondUnits[] = {
    {"own address", Ip(10, 0, 0, 2), false},
    {"announces 0.0.0.0", Ip(0, 0, 0, 0), true},
    {"announces 255.255.255.255", Ip(255, 255, 255, 255), true},
};

void PrintTo(const SecondUnit& unit, std::ostream* out) { *out << "B " << unit.name; }

std::string NameOf(const testing::TestParamInfo<SecondUnit>& info) {
  std::string name = info.param.name;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
  return name;
}

// Where a command for a unit that announced `address` goes.
std::uint32_t Destination(std::uint32_t address) {
  return address == 0 ? kAddressBroadcast : address;
}

// A's servers and B's, told apart by their first entry.
StatusFields ServerAt(std::uint32_t address) {
  StatusFields s;
  s.syncSource = status::kSyncSourceNtp;
  s.servers[0].enabled = 1;
  s.servers[0].address = address;
  s.servers[0].status = 0x0C;
  s.servers[0].lockState = 4;
  return s;
}

// A zone table whose first zone, page 1 row 1, says whose it is.
ZoneTableFields TableNamed(const std::string& legend, std::uint8_t location) {
  ZoneTableFields table = NumberedZones(true, 9, 1);
  table.zones[9].location = location;
  table.zones[9].legendLength = static_cast<std::uint8_t>(legend.size());
  table.zones[9].legend = Legend(legend);
  return table;
}

bool PaneMentions(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

class ReplyAttributionTest : public ZoneTest, public testing::WithParamInterface<SecondUnit> {
 protected:
  // Lists A (10.0.0.1) and B, both long-form zone displays; A, listed
  // first, is selected by itself.
  void ListBoth() {
    m_a = UnitNamed("alpha", 1);
    m_b = UnitNamed("bravo", 2);
    m_b.address = GetParam().address;
    for (AnnounceFields* unit : {&m_a, &m_b}) {
      unit->deviceType = 0x00010005;
      unit->softwareVersion = 0x0254;
    }
    Command(ID_SCAN);
    Announce(m_a);
    Announce(m_b);
    ASSERT_EQ(Rows().size(), 2u);
    ASSERT_EQ(SelectedRow(), 0);
  }

  // The operator moves on to B; B's own status request goes out.
  void SelectB() {
    m_sends.Clear();
    Select(1);
    ASSERT_EQ(SelectedRow(), 1);
    ASSERT_EQ(OnlyDatagramTo(Destination(m_b.address), true, kShortCommandSize),
              ShortCommand(MSG_GET_STATUS, m_b.unitId));
  }

  // Hands the frame a reply exactly as the listener does, from `source`.
  void Reply(const Bytes& bytes, std::uint32_t source) {
    Screened screened = Screen(bytes.data(), bytes.size());
    ASSERT_NE(screened.eventId, 0) << "the listener would not pass this on";
    CUnitDataEvent event(screened.eventId, std::move(screened.block), source);
    m_frame->ProcessWindowEvent(event);
  }

  // Update NTP Servers on B: what the dialog shows for server 1, and the one
  // datagram its OK sends, to B.
  std::string NtpThroughB(Bytes* sent) {
    std::string shown;
    wxTEST_DIALOG(Command(ID_UPDATE_NTP), ExpectDialog<CNTPSDialog>([&](CNTPSDialog* d) {
                    return OperateDialog(d, [&] {
                      auto* server = wxDynamicCast(d->FindWindow(14001), wxTextCtrl);
                      if (server) shown = server->GetValue().utf8_string();
                    });
                  }));
    *sent = OnlyDatagramTo(Destination(m_b.address), true, kSetNtpSize);
    return shown;
  }

  AnnounceFields m_a;
  AnnounceFields m_b;
};

TEST_P(ReplyAttributionTest, AStatusReplyFromAIsNeverBsUnlessBTakesAnyReply) {
  ListBoth();
  SelectB();
  const std::vector<std::string> paneOfB = PaneLines();
  // A's answer to the request its selection sent, late.
  Reply(StatusBytes(ServerAt(Ip(10, 1, 0, 1))), m_a.address);

  Bytes sent;
  if (GetParam().takesAnyReply) {
    // The reply belongs to the selection, as before.
    EXPECT_TRUE(PaneMentions(PaneLines(), "10.1.0.1"));
    EXPECT_EQ(NtpThroughB(&sent), "10.1.0.1");
    ASSERT_EQ(sent.size(), kSetNtpSize);
    EXPECT_EQ(ReadAddress(&sent[kServer1]), Ip(10, 1, 0, 1));
    return;
  }

  EXPECT_EQ(PaneLines(), paneOfB) << "B's pane shows A's reply";
  // B has no status of its own yet: the NTP dialog cannot open with A's.
  wxTEST_DIALOG(Command(ID_UPDATE_NTP), ExpectErrorBox(kNoStatus));
  EXPECT_TRUE(m_sends.All().empty());

  // B's own reply, from B, is B's.
  Reply(StatusBytes(ServerAt(Ip(10, 2, 0, 2))), m_b.address);
  const std::vector<std::string> pane = PaneLines();
  EXPECT_TRUE(PaneMentions(pane, "10.2.0.2"));
  EXPECT_FALSE(PaneMentions(pane, "10.1.0.1"));
  EXPECT_EQ(NtpThroughB(&sent), "10.2.0.2");
  ASSERT_EQ(sent.size(), kSetNtpSize);
  EXPECT_EQ(ReadAddress(&sent[kServer1]), Ip(10, 2, 0, 2));
  EXPECT_TRUE(std::equal(m_b.unitId.begin(), m_b.unitId.end(), sent.begin() + 4));
}

TEST_P(ReplyAttributionTest, AZoneTableFromAOpensNothingOnBUnlessBTakesAnyReply) {
  ListBoth();
  Command(ID_UPDATE_ZONES);  // to A
  SelectB();
  const ZoneTableFields ofA = TableNamed("Alpha", 40);
  const ZoneTableFields ofB = TableNamed("Bravo", 60);

  // The legend and location the dialog shows for zone 9, and OK unchanged.
  auto open = [&](std::string* legend, int* location) {
    return ExpectDialog<CTZDialog>([=](CTZDialog* d) {
      return OperateDialog(d, [=] {
        *legend = TzDialogProbe::Legend(*d, 0, 0)->GetValue().utf8_string();
        *location = TzDialogProbe::ZoneChoice(*d, 0, 0)->GetSelection();
      });
    });
  };
  std::string legend;
  int location = -1;

  if (GetParam().takesAnyReply) {
    wxTEST_DIALOG(Reply(ZoneTableBytes(ofA), m_a.address), open(&legend, &location));
    EXPECT_EQ(legend, "Alpha");
    EXPECT_EQ(location, 40);
    const auto sent = m_sends.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, Destination(m_b.address));
    EXPECT_EQ(FirstDifference(sent[0].bytes, ExpectedSet(ofA, m_b.unitId)), "");
    return;
  }

  // No dialog opens (an unexpected one fails the test), and nothing goes out.
  Reply(ZoneTableBytes(ofA), m_a.address);
  EXPECT_TRUE(m_sends.All().empty());

  // B's own table, asked for and answered by B, opens B's dialog with B's
  // zones, and OK sends exactly them back: nothing of A's was kept in B.
  Command(ID_UPDATE_ZONES);
  ASSERT_EQ(OnlyDatagramTo(m_b.address, true, kShortCommandSize),
            ShortCommand(MSG_GET_ZONES_LONG, m_b.unitId));
  wxTEST_DIALOG(Reply(ZoneTableBytes(ofB), m_b.address), open(&legend, &location));
  EXPECT_EQ(legend, "Bravo");
  EXPECT_EQ(location, 60);
  const auto sent = m_sends.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].address, m_b.address);
  EXPECT_EQ(FirstDifference(sent[0].bytes, ExpectedSet(ofB, m_b.unitId)), "");
}

// A reply from a third address is no more B's than A's is.
TEST_P(ReplyAttributionTest, AReplyFromAnAddressNoUnitAnnouncedFollowsTheSameRule) {
  ListBoth();
  SelectB();
  const std::vector<std::string> paneOfB = PaneLines();
  Reply(StatusBytes(ServerAt(Ip(10, 1, 0, 1))), Ip(10, 0, 0, 99));
  EXPECT_EQ(PaneLines() != paneOfB, GetParam().takesAnyReply);
}

INSTANTIATE_TEST_SUITE_P(SecondUnit, ReplyAttributionTest, testing::ValuesIn(kSecondUnits), NameOf);

}  // namespace
}  // namespace tesk::test
