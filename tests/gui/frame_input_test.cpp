// SPDX-License-Identifier: MIT

// The operator's real keyboard and mouse on the unit list. Runs on an X
// display of its own (see tests/CMakeLists.txt): input goes to whichever
// window has the focus, and other tests' windows must not take it.
#include <wx/uiaction.h>

#include "tests/gui/frame_fixture.h"

namespace tesk::test {
namespace {

class InputTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    m_frame->Raise();
    Announce(UnitNamed("beta", 2));
    Announce(UnitNamed("alpha", 1));
    m_sends.Clear();
  }

  // Waits for the one status request that activation sends, and checks it.
  void ExpectActivated(long row, const AnnounceFields& unit) {
    ASSERT_TRUE(RunUntil([&] { return !m_sends.All().empty(); }));
    EXPECT_EQ(List()->GetItemTextColour(row), wxColour(255, 0, 0));
    EXPECT_EQ(SelectedRow(), row);
    const auto sent = m_sends.Take();
    ASSERT_EQ(sent.size(), 1u);
    ExpectDatagram(sent[0], unit.address, true, ShortCommand(49, unit.unitId), "status request");
  }
};

TEST_F(InputTest, EnterOnTheSelectedRowActsAsADoubleClick) {
  // beta, the first arrival, is selected in row 1.
  List()->SetFocus();
  ASSERT_TRUE(RunUntil([&] { return List()->HasFocus(); }));
  wxUIActionSimulator keyboard;
  keyboard.Char(WXK_RETURN);
  ExpectActivated(1, UnitNamed("beta", 2));
  EXPECT_NE(List()->GetItemTextColour(0), wxColour(255, 0, 0));
}

TEST_F(InputTest, ClickSelectsOnlyThatRowAndDoubleClickActivatesIt) {
  wxRect rect;
  ASSERT_TRUE(List()->GetItemRect(0, rect));
  const wxPoint middle = List()->ClientToScreen(rect.GetPosition() + wxSize(20, rect.height / 2));
  wxUIActionSimulator mouse;
  mouse.MouseMove(middle);
  mouse.MouseClick();
  ASSERT_TRUE(RunUntil([&] { return SelectedRow() == 0; }));
  EXPECT_EQ(List()->GetSelectedItemCount(), 1);
  ASSERT_TRUE(RunUntil([&] { return !m_sends.All().empty(); }));
  m_sends.Clear();

  mouse.MouseDblClick();
  ExpectActivated(0, UnitNamed("alpha", 1));
}

}  // namespace
}  // namespace tesk::test
