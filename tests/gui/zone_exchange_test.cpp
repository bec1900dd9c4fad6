// SPDX-License-Identifier: MIT

// The zone table exchange end to end in the frame: the request, the reply
// that opens the time zone dialog, and the set that OK sends back.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "tests/gui/zone_fixture.h"

namespace tesk::test {
namespace {

using ZoneExchangeTest = ZoneTest;

const char kNotDisplay[] =
    "This device is not a World Time Zone dsiplay or requires a software update";
const char kWrongForm[] =
    "Error: The zone table received does not match the unit's software version.\n\n"
    "The table was discarded.";
const char kReplyWithoutSelection[] = "Error: Data received with no unit selected";

// `longForm` is the expected outcome, written out for each row instead of worked out from
// `version`, so the rows themselves fix where the long form begins: 0x0253 is short, 0x0254 long.
// The last row gives 0x0254 too, so only its short announce can account for the short form
// expected there.
struct FormCase {
  const char* name;
  std::uint16_t version;
  bool shortAnnounce;
  bool longForm;
};

const FormCase kForms[] = {
    {"2.53", 0x0253, false, false},
    {"2.54", 0x0254, false, true},
    {"3.10", 0x0310, false, true},
    {"76-byte announce", 0x0254, true, false},  // reports version 0
};

// A null edit step means the dialog is accepted with no control touched, so whatever the set holds
// comes from the loaded table.
int Accept(CTZDialog* dialog) { return OperateDialog(dialog, nullptr); }

TEST_F(ZoneExchangeTest, RequestAndSetTakeTheFormOfTheUnitsSoftwareVersion) {
  for (const FormCase& c : kForms) {
    SCOPED_TRACE(c.name);
    const AnnounceFields unit = ListDisplay(c.version, c.shortAnnounce);
    Command(ID_UPDATE_ZONES);
    // Take also empties the recorder. The second Take below can therefore expect exactly one
    // datagram, the set, without counting this request again.
    auto sent = m_sends.Take();
    ASSERT_EQ(sent.size(), 1u);
    ExpectDatagram(sent[0], unit.address, true,
                   ShortCommand(c.longForm ? MSG_GET_ZONES_LONG : MSG_GET_ZONES, unit.unitId),
                   "request");

    // OK without a change sends the table back as loaded, with the flags
    // cut to their two bits and, in the short form, 7-bit legends.
    ZoneTableFields reply = NumberedZones(c.longForm, 9, 2);
    // Only the low two bits should survive: 0xFF becomes 0x03, 0xFD (1111 1101) becomes 0x01, and
    // 0x02 fits already, which is why zone 1 needs no correction in `wire`.
    reply.zones[0].flags = 0xFF;
    reply.zones[1].flags = 0x02;
    reply.zones[2].flags = 0xFD;
    reply.zones[3].legendLength = 3;
    // 0xC1 has its top bit set. The short form masks it to 0x41, the letter A, so "ZAr" is
    // expected there, while the long form keeps the byte.
    reply.zones[3].legend = Legend("Z\xC1r");
    wxTEST_DIALOG(DeliverTable(ZoneTableBytes(reply)), ExpectDialog<CTZDialog>(&Accept));

    ZoneTableFields wire = reply;
    wire.zones[0].flags = 0x03;
    wire.zones[2].flags = 0x01;
    wire.zones[3].legend = Legend(c.longForm ? "Z\xC1r" : "ZAr");
    sent = m_sends.Take();
    ASSERT_EQ(sent.size(), 1u);
    // The long set leaves broadcast permission to broadcast addresses.
    EXPECT_EQ(sent[0].broadcast, !c.longForm);
    EXPECT_EQ(sent[0].address, unit.address);
    EXPECT_EQ(sent[0].port, kUnitPort);
    EXPECT_EQ(FirstDifference(sent[0].bytes, ExpectedSet(wire, unit.unitId)), "");
  }
}

// A display has exactly 0x0001 in the upper half of the word; the lower half is free. So
// 0x0001FFFF passes, while 0x01010000 fails on its top byte and 0x00030001 shows that a 1 in the
// lower half does not count.
TEST_F(ZoneExchangeTest, OnlyDeviceTypeBytes70And71DecideWhetherAUnitIsADisplay) {
  struct Case {
    std::uint32_t word;
    bool display;
  };
  const Case cases[] = {
      {0x00010000, true},  {0x00010005, true},  {0x0001FFFF, true},  {0x00020000, false},
      {0x01010000, false}, {0xFF010000, false}, {0x00000001, false}, {0x00000100, false},
      {0x00030001, false}, {0x00000000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "device type 0x" << std::hex << c.word);
    Command(ID_SCAN);
    AnnounceFields unit = UnitNamed("unit", 3);
    unit.deviceType = c.word;
    Announce(unit);
    // Drops whatever the scan and the announce sent, so that both the single request and the empty
    // list below speak for ID_UPDATE_ZONES alone.
    m_sends.Clear();
    if (c.display) {
      Command(ID_UPDATE_ZONES);
      const auto sent = m_sends.Take();
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].bytes, ShortCommand(MSG_GET_ZONES_LONG, unit.unitId));
    } else {
      wxTEST_DIALOG(Command(ID_UPDATE_ZONES), ExpectErrorBox(kNotDisplay));
      EXPECT_TRUE(m_sends.All().empty());
    }
  }
}

// Covers two ways to have no selection: before this test has listed a unit, and with a listed unit
// whose row is deselected. The second also shows that the table does not land in the record that
// was selected before.
TEST_F(ZoneExchangeTest, ReplyWithNothingSelectedIsDroppedWithItsBox) {
  const Bytes table = ZoneTableBytes(NumberedZones(true, 9, 3));
  wxTEST_DIALOG(DeliverTable(table), ExpectErrorBox(kReplyWithoutSelection));

  ListDisplay(0x0254);
  // Fetched while the row is still selected, because SelectedRecord returns null after Deselect.
  CClockNode* record = SelectedRecord();
  ASSERT_NE(record, nullptr);
  const ZoneTable before = record->Zones();
  Deselect(0);
  wxTEST_DIALOG(DeliverTable(table), ExpectErrorBox(kReplyWithoutSelection));
  EXPECT_EQ(TableDifference(record->Zones(), before), "");
  // The delivered table is of the long form, so this is the block that would be filled if the
  // record had kept it.
  EXPECT_EQ(record->LongZoneBlock().data(), nullptr);
  EXPECT_TRUE(m_sends.All().empty());
}

TEST_F(ZoneExchangeTest, TableOfTheOtherFormIsDiscardedWithItsBoxAndNoDialog) {
  struct Case {
    const char* name;
    std::uint16_t version;
    bool shortAnnounce;
    bool tableLong;
  };
  const Case cases[] = {
      {"short table for 2.54", 0x0254, false, false},
      {"long table for 2.53", 0x0253, false, true},
      {"long table for a 76-byte announce", 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListDisplay(c.version, c.shortAnnounce);
    CClockNode* record = SelectedRecord();
    ASSERT_NE(record, nullptr);
    // A table of the right form first, so there is something to keep.
    wxTEST_DIALOG(
        DeliverTable(ZoneTableBytes(NumberedZones(!c.tableLong, 4, 2))),
        ExpectDialog<CTZDialog>([](CTZDialog* dialog) { return CancelDialog(dialog, nullptr); }));
    // Values and block pointers are both noted: the values show that nothing was overwritten, the
    // pointers that neither block was replaced by another with equal contents.
    const ZoneTable loaded = record->Zones();
    const std::uint8_t* shortBlock = record->ShortZoneBlock().data();
    const std::uint8_t* longBlock = record->LongZoneBlock().data();
    // The block of the right form is the opposite of `tableLong`: for "short table for 2.54" the
    // long block must exist by now, or the comparisons below would prove nothing.
    ASSERT_NE(c.tableLong ? shortBlock : longBlock, nullptr);

    ZoneTableFields other = NumberedZones(c.tableLong, 9, 3);
    // NumberedZones gives both tables the same locations, so they are changed to 99 here to make a
    // leaked entry visible.
    for (ZoneFields& z : other.zones) z.location = 99;
    wxTEST_DIALOG(DeliverTable(ZoneTableBytes(other)), ExpectErrorBox(kWrongForm));
    EXPECT_EQ(TableDifference(record->Zones(), loaded), "");
    EXPECT_EQ(record->ShortZoneBlock().data(), shortBlock);
    EXPECT_EQ(record->LongZoneBlock().data(), longBlock);
    EXPECT_TRUE(m_sends.All().empty());
  }
}

TEST_F(ZoneExchangeTest, CancelSendsNothingAndLeavesTheRecordAsLoaded) {
  for (const FormCase& c : kForms) {
    SCOPED_TRACE(c.name);
    ListDisplay(c.version, c.shortAnnounce);
    ZoneTable loaded;
    wxTEST_DIALOG(DeliverTable(ZoneTableBytes(NumberedZones(c.longForm, 9, 1))),
                  ExpectDialog<CTZDialog>([&loaded](CTZDialog* d) {
                    // Copied inside the dialog, after the reply has loaded and before the edits
                    // start. DeliverTable returns only once the dialog has closed, too late for a
                    // snapshot to catch edits that reached the record.
                    loaded = TzDialogProbe::Unit(*d)->Zones();
                    return CancelDialog(d, [d] {
                      // Four different kinds of control are changed, so an edit written straight
                      // through to the record would show up as a difference after Cancel.
                      Choose(TzDialogProbe::PageCountChoice(*d), 2);
                      Choose(TzDialogProbe::ZoneChoice(*d, 0, 0), 42);
                      Click(TzDialogProbe::Calendar(*d, 0, 1));
                      TypeInto(TzDialogProbe::Legend(*d, 0, 2), "Changed");
                    });
                  }));
    ASSERT_NE(SelectedRecord(), nullptr);
    EXPECT_EQ(TableDifference(SelectedRecord()->Zones(), loaded), "");
    EXPECT_EQ(SelectedRecord()->Zones().location[0], 1);  // the reply did load
    EXPECT_TRUE(m_sends.All().empty());
  }
}

}  // namespace
}  // namespace tesk::test
