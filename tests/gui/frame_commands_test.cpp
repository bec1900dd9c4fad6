// SPDX-License-Identifier: MIT

// Reboot and Fw Update: one short command each to the selected unit.
#include "tests/gui/frame_fixture.h"

namespace tesk::test {
namespace {

using CommandsTest = FrameTest;

struct UnitCommand {
  const char* name;
  int id;
  std::uint8_t type;
};

// What the two share with every other command on the selected unit is in
// selected_unit_rules_test.cpp.
const UnitCommand kCommands[] = {
    {"Reboot", ID_REBOOT, 0x77},
    {"Fw Update", ID_FW_UPDATE, 0x66},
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
    m_sends.Clear();

    Command(c.id);
    Command(c.id);
    const auto sent = m_sends.Take();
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

}  // namespace
}  // namespace tesk::test
