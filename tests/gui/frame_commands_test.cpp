// Reboot and Fw Update: one short command each to the selected unit.
#include "tests/gui/frame_fixture.h"

namespace tesk::test {
namespace {

using CommandsTest = FrameTest;

struct UnitCommand {
  const char* name;
  int id;
  std::uint8_t type;
  const char* noSelection;
};

const UnitCommand kCommands[] = {
    {"Reboot", ID_REBOOT, 0x77,
     "Error: No unit seleced\n\nScan for and select a unit first before rebooting"},
    {"Fw Update", ID_FW_UPDATE, 0x66,
     "Error: No unit seleced\n\nScan for and select a unit first before fwupdating"},
};

TEST_F(CommandsTest, SendsTheShortCommandToTheSelectedUnitEachTime) {
  for (const auto& c : kCommands) {
    Command(ID_SCAN);
    Announce(UnitNamed("alpha", 1));
    const AnnounceFields beta = UnitNamed("beta", 2);
    Announce(beta);
    Select(1);
    const auto pane = PaneLines();
    const auto rows = Rows();
    sends_.Clear();

    Command(c.id);
    Command(c.id);
    const auto sent = sends_.Take();
    ASSERT_EQ(sent.size(), 2u) << c.name;
    for (const auto& datagram : sent) {
      ExpectDatagram(datagram, beta.address, false, ShortCommand(c.type, beta.unitId), c.name);
    }
    // The unit stays listed and shown as it was.
    EXPECT_EQ(Rows(), rows) << c.name;
    EXPECT_EQ(PaneLines(), pane) << c.name;
    EXPECT_EQ(SelectedRow(), 1) << c.name;
  }
}

TEST_F(CommandsTest, UnitWithoutAnAddressOfItsOwnIsReachedByBroadcast) {
  struct AddressCase {
    const char* name;
    std::uint32_t announced;
  } addresses[] = {{"0.0.0.0", Ip(0, 0, 0, 0)}, {"255.255.255.255", Ip(255, 255, 255, 255)}};
  for (const auto& c : kCommands) {
    for (const auto& a : addresses) {
      Command(ID_SCAN);
      AnnounceFields unit = UnitNamed("alpha", 1);
      unit.address = a.announced;
      Announce(unit);
      sends_.Clear();
      Command(c.id);
      const auto sent = sends_.Take();
      ASSERT_EQ(sent.size(), 1u) << c.name << " " << a.name;
      ExpectDatagram(sent[0], Ip(255, 255, 255, 255), true, ShortCommand(c.type, unit.unitId),
                     std::string(c.name) + " to " + a.name);
    }
  }
}

TEST_F(CommandsTest, WithoutASelectionEachCommandSaysSoAndSendsNothing) {
  for (const auto& c : kCommands) {
    // The list empty, then a unit listed but not selected.
    Command(ID_SCAN);
    sends_.Clear();
    wxTEST_DIALOG(Command(c.id), ExpectErrorBox(c.noSelection));
    Announce(UnitNamed("alpha", 1));
    Deselect(0);
    sends_.Clear();
    wxTEST_DIALOG(Command(c.id), ExpectErrorBox(c.noSelection));
    EXPECT_TRUE(sends_.All().empty()) << c.name;
  }
}

TEST_F(CommandsTest, SelectedRowWithoutRecordSendsNothing) {
  for (const auto& c : kCommands) {
    Command(ID_SCAN);
    Announce(UnitNamed("alpha", 1));
    // A row whose MAC the registry does not hold, selected behind the
    // handlers' back.
    const long row = List()->InsertItem(1, "stray");
    List()->SetItem(row, MyListControl::kMacColumn, "00:00:00:00:00:00");
    Deselect(0);
    wxTEST_DIALOG(Select(row), ExpectErrorBox("Selection Error, please select unit and try again"));
    sends_.Clear();
    wxTEST_DIALOG(Command(c.id),
                  ExpectErrorBox("Selection Error, please select unit and try again"));
    EXPECT_TRUE(sends_.All().empty()) << c.name;
  }
}

}  // namespace
}  // namespace tesk::test
