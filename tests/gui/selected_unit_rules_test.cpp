// SPDX-License-Identifier: MIT

// What every command on the selected unit shares, checked once over all of
// them in the real frame: an empty selection or a row without a record stops
// it with its box and sends nothing, and a unit that announced no address of
// its own is reached by broadcast with its identifier in every datagram.
#include <string>
#include <vector>

#include "dialogs/ip_dialog.h"
#include "dialogs/ntp_dialog.h"
#include "dialogs/tz_dialog.h"
#include "tests/gui/zone_fixture.h"

namespace tesk::test {
namespace {

const char kNoRecord[] = "Selection Error, please select unit and try again";

class SelectedUnitRulesTest : public ZoneTest {
 public:
  // Each command as the operator carries it to its last send: the dialog it
  // opens accepted as filled, and the zone request answered with a table.
  void UpdateNetwork() { AcceptDialogOf<CIPDialog>(ID_UPDATE_NETWORK); }
  void UpdateNtp() { AcceptDialogOf<CNTPSDialog>(ID_UPDATE_NTP); }
  void UpdateZones() {
    Command(ID_UPDATE_ZONES);
    wxTEST_DIALOG(DeliverTable(ZoneTableBytes(NumberedZones(true, 9, 2))),
                  ExpectDialog<CTZDialog>(&Accept<CTZDialog>));
  }
  void Reboot() { Command(ID_REBOOT); }
  void FwUpdate() { Command(ID_FW_UPDATE); }

 private:
  template <class Dialog>
  static int Accept(Dialog* dialog) {
    return OperateDialog(dialog, nullptr);
  }
  template <class Dialog>
  void AcceptDialogOf(int id) {
    wxTEST_DIALOG(Command(id), ExpectDialog<Dialog>(&Accept<Dialog>));
  }
};

struct Datagram {
  std::uint16_t type;
  std::size_t length;
};

struct CommandCase {
  const char* name;
  int id;
  const char* noSelection;  // the box of an empty selection
  void (SelectedUnitRulesTest::*operate)();
  std::vector<Datagram> sent;  // in order, once operated
};

const CommandCase kCommands[] = {
    {"Update Network",
     ID_UPDATE_NETWORK,
     "Error: No unit seleced\n\nScan for and select a unit first before trying to change the IP "
     "address",
     &SelectedUnitRulesTest::UpdateNetwork,
     {{MSG_SET_NETWORK, kSetNetworkSize}}},
    {"Update NTP Servers",
     ID_UPDATE_NTP,
     kNoRecord,
     &SelectedUnitRulesTest::UpdateNtp,
     {{MSG_SET_NTP, kSetNtpSize}}},
    {"Update Zones",
     ID_UPDATE_ZONES,
     "Error: No unit selected\n\nScan for and select a unit first before updating time zones",
     &SelectedUnitRulesTest::UpdateZones,
     {{MSG_GET_ZONES_LONG, kShortCommandSize}, {MSG_SET_ZONES_LONG, kZoneTableLongSize}}},
    {"Reboot",
     ID_REBOOT,
     "Error: No unit seleced\n\nScan for and select a unit first before rebooting",
     &SelectedUnitRulesTest::Reboot,
     {{MSG_REBOOT, kShortCommandSize}}},
    {"Fw Update",
     ID_FW_UPDATE,
     "Error: No unit seleced\n\nScan for and select a unit first before fwupdating",
     &SelectedUnitRulesTest::FwUpdate,
     {{MSG_FIRMWARE_MODE, kShortCommandSize}}},
};

// A unit every command takes once a status reply is held: a zone display
// whose software speaks the long form, in DHCP mode.
AnnounceFields FitUnit(std::uint32_t address) {
  AnnounceFields unit = UnitNamed("unit", 7);
  unit.deviceType = 0x00010005;
  unit.softwareVersion = 0x0254;
  unit.ipMode = 1;
  unit.address = address;
  return unit;
}

TEST_F(SelectedUnitRulesTest, WithoutASelectionEachCommandSaysSoAndSendsNothing) {
  for (const CommandCase& c : kCommands) {
    SCOPED_TRACE(c.name);
    // The list empty, then a unit listed but not selected.
    Command(ID_SCAN);
    m_sends.Clear();
    wxTEST_DIALOG(Command(c.id), ExpectErrorBox(c.noSelection));
    Announce(FitUnit(Ip(10, 0, 0, 7)));
    Status(StatusFields{});
    Deselect(0);
    m_sends.Clear();
    wxTEST_DIALOG(Command(c.id), ExpectErrorBox(c.noSelection));
    EXPECT_TRUE(m_sends.All().empty());
  }
}

TEST_F(SelectedUnitRulesTest, SelectedRowWithoutRecordStopsEachCommandAndSendsNothing) {
  for (const CommandCase& c : kCommands) {
    SCOPED_TRACE(c.name);
    Command(ID_SCAN);
    Announce(FitUnit(Ip(10, 0, 0, 7)));
    Status(StatusFields{});
    // A row whose MAC the registry does not hold, selected behind the
    // handlers' back.
    const long row = List()->InsertItem(1, "stray");
    List()->SetItem(row, MyListControl::kMacColumn, "00:00:00:00:00:00");
    Deselect(0);
    wxTEST_DIALOG(Select(row), ExpectErrorBox(kNoRecord));
    m_sends.Clear();
    wxTEST_DIALOG(Command(c.id), ExpectErrorBox(kNoRecord));
    EXPECT_TRUE(m_sends.All().empty());
  }
}

TEST_F(SelectedUnitRulesTest, UnitWithoutAnAddressOfItsOwnIsReachedByBroadcast) {
  struct AddressCase {
    const char* name;
    std::uint32_t announced;
  } addresses[] = {{"0.0.0.0", Ip(0, 0, 0, 0)}, {"255.255.255.255", Ip(255, 255, 255, 255)}};
  for (const CommandCase& c : kCommands) {
    for (const AddressCase& a : addresses) {
      SCOPED_TRACE(std::string(c.name) + " to a unit announcing " + a.name);
      Command(ID_SCAN);
      const AnnounceFields unit = FitUnit(a.announced);
      Announce(unit);
      ASSERT_EQ(SelectedRow(), 0);
      Status(StatusFields{});
      m_sends.Clear();

      (this->*c.operate)();
      const auto sent = m_sends.Take();
      ASSERT_EQ(sent.size(), c.sent.size());
      for (std::size_t k = 0; k < sent.size(); ++k) {
        EXPECT_EQ(sent[k].address, Ip(255, 255, 255, 255)) << k;
        EXPECT_EQ(sent[k].port, kUnitPort) << k;
        EXPECT_TRUE(sent[k].broadcast) << k;
        ASSERT_EQ(sent[k].bytes.size(), c.sent[k].length) << k;
        // Every command begins with the short command's header: its type,
        // two zero bytes and the unit's identifier.
        const Bytes header(sent[k].bytes.begin(), sent[k].bytes.begin() + kShortCommandSize);
        EXPECT_EQ(header, ShortCommand(static_cast<std::uint8_t>(c.sent[k].type), unit.unitId))
            << k;
      }
    }
  }
}

}  // namespace
}  // namespace tesk::test
