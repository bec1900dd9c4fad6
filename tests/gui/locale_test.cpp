// SPDX-License-Identifier: MIT

// The real frame after the start-up step that takes the operator's
// character set: host names in the list, the detail pane and the network
// dialog, and legends in the time zone dialog and in the set sent back.
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/ip_dialog.h"
#include "protocol/character_type.h"
#include "tests/gui/zone_fixture.h"
#include "tests/support/test_locale.h"

namespace tesk::test {
namespace {

using LocaleTest = ZoneTest;

// The environment of an operator whose desktop runs `locale`, and the
// start-up step run in it; the C locale comes back at the end.
class OperatorStart {
 public:
  explicit OperatorStart(const std::string& locale)
      : m_restore("C"),
        m_all("LC_ALL", nullptr),
        m_ctype("LC_CTYPE", nullptr),
        m_lang("LANG", locale.c_str()) {
    m_taken = TakeCharacterTypeFromEnvironment();
  }
  bool Taken() const { return m_taken; }

 private:
  ScopedCharacterType m_restore;
  ScopedEnvironment m_all;
  ScopedEnvironment m_ctype;
  ScopedEnvironment m_lang;
  bool m_taken = false;
};

struct Name {
  const char* what;
  std::string raw;
  const char* utf8Locale;    // shown under C.UTF-8
  const char* latin1Locale;  // shown under Latin-1
};

const Name kNames[] = {
    {"UTF-8", "Caf\xC3\xA9", "Caf\xC3\xA9", "Caf\xC3\x83\xC2\xA9"},
    {"Latin-1", "Z\xFCrich", "Z\xC3\xBCrich", "Z\xC3\xBCrich"},
    {"invalid UTF-8", "clock-\xFF\xFE", "clock-\xC3\xBF\xC3\xBE", "clock-\xC3\xBF\xC3\xBE"},
};

TEST_F(LocaleTest, HostNamesShowInTheOperatorsCharacterSetWithoutLoss) {
  std::string skipped;
  for (const std::string& locale : OperatorLocales(&skipped)) {
    SCOPED_TRACE(locale);
    OperatorStart start(locale);
    ASSERT_TRUE(start.Taken());
    Command(ID_SCAN);
    std::uint8_t last = 1;
    for (const Name& n : kNames) Announce(UnitNamed(n.raw, last++));

    for (const Name& n : kNames) {
      SCOPED_TRACE(n.what);
      const std::string shown = locale == "C.UTF-8" ? n.utf8Locale : n.latin1Locale;
      const std::vector<std::string> rows = Rows();
      const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& r) {
        return r.rfind(shown + "|", 0) == 0;
      });
      ASSERT_NE(row, rows.end()) << "no row shows the name";
      Select(row - rows.begin());
      const std::vector<std::string> pane = PaneLines();
      EXPECT_NE(std::find(pane.begin(), pane.end(), "Host Name:     \t" + shown), pane.end());

      // The network dialog starts from the same name.
      wxString dialogName;
      wxTEST_DIALOG(Command(ID_UPDATE_NETWORK), ExpectDialog<CIPDialog>([&](CIPDialog* d) {
                      dialogName = d->GetHostName();
                      return wxID_CANCEL;
                    }));
      EXPECT_EQ(dialogName.utf8_string(), shown);
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << "checked under C.UTF-8 only: " << skipped;
}

TEST_F(LocaleTest, LegendsShowAndGoBackByteForByte) {
  std::string skipped;
  for (const std::string& locale : OperatorLocales(&skipped)) {
    SCOPED_TRACE(locale);
    OperatorStart start(locale);
    ASSERT_TRUE(start.Taken());
    const AnnounceFields unit = ListDisplay(0x0254);
    ZoneTableFields reply = NumberedZones(true, 9, 1);
    reply.zones[9].legend = Legend("Z\xFCrich");  // page 1, row 1
    reply.zones[9].legendLength = 6;
    reply.zones[8].legend = Legend("Caf\xC3\xA9");  // page 1, row 2: one character a byte
    reply.zones[8].legendLength = 5;
    wxTEST_DIALOG(
        DeliverTable(ZoneTableBytes(reply)), ExpectDialog<CTZDialog>([&](CTZDialog* d) {
          return OperateDialog(d, [&] {
            EXPECT_EQ(TzDialogProbe::Legend(*d, 0, 0)->GetValue().utf8_string(), "Z\xC3\xBCrich");
            EXPECT_EQ(TzDialogProbe::Legend(*d, 0, 1)->GetValue().utf8_string(),
                      "Caf\xC3\x83\xC2\xA9");
            // Edited: the text goes back to the bytes it was read from.
            TypeInto(TzDialogProbe::Legend(*d, 0, 0), wxString::FromUTF8("Z\xC3\xBCrich-2"));
            TypeInto(TzDialogProbe::Legend(*d, 0, 1), wxString::FromUTF8("Caf\xC3\x83\xC2\xA9"));
          });
        }));
    ZoneTableFields wire = reply;
    wire.zones[9].legend = Legend("Z\xFCrich-2");
    wire.zones[9].legendLength = 8;
    const auto sent = m_sends.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(FirstDifference(sent[0].bytes, ExpectedSet(wire, unit.unitId)), "");
  }
  if (!skipped.empty()) GTEST_SKIP() << "checked under C.UTF-8 only: " << skipped;
}

}  // namespace
}  // namespace tesk::test
