// SPDX-License-Identifier: MIT

// The detail pane and the refusals with the German catalogue the build
// makes: captions and words of the unit rules in German, everything a unit
// names (host names, models, addresses) as the unit sent it.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/translation.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/screened_block.h"
#include "tools/unitwire/unit_blocks.h"
#include "ui/detail_text.h"
#include "units/clock_node.h"
#include "units/fleet.h"
#include "units/unit_rules.h"
#include "units/zone_catalogue.h"

namespace tesk {
namespace {

using test::ToBlock;
using unitwire::AnnounceBytes;
using unitwire::AnnounceFields;
using unitwire::Ip;
using unitwire::StatusBytes;
using unitwire::StatusFields;

std::vector<std::string> Lines(const wxString& text) {
  std::vector<std::string> lines;
  const std::string all = text.utf8_string();
  std::size_t start = 0;
  for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(all.substr(start, end - start));
  }
  return lines;
}

CClockNode Unit(const AnnounceFields& fields) { return CClockNode(ToBlock(AnnounceBytes(fields))); }

// Installs the build's German catalogue as the program does, and takes it
// away again, so that no other test sees it.
class German : public ::testing::Test {
 protected:
  // The catalogue search asks the toolkit's standard paths, which want an
  // application object.
  static void SetUpTestSuite() { s_toolkit = std::make_unique<wxInitializer>(); }
  static void TearDownTestSuite() { s_toolkit.reset(); }

  void SetUp() override {
    ASSERT_TRUE(s_toolkit->IsOk());
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(TESK_TEST_LOCALE_DIR);
    auto translations = std::make_unique<wxTranslations>();
    translations->SetLanguage("de");
    ASSERT_TRUE(translations->AddCatalog("tesk", wxLANGUAGE_ENGLISH_UK))
        << "no German catalogue in " << TESK_TEST_LOCALE_DIR;
    wxTranslations::Set(translations.release());
  }
  void TearDown() override { wxTranslations::Set(nullptr); }

  static std::unique_ptr<wxInitializer> s_toolkit;
};

std::unique_ptr<wxInitializer> German::s_toolkit;

TEST_F(German, UnitInfoKeepsWhatTheUnitNamesAndTranslatesTheRest) {
  AnnounceFields fields;
  // Both are words of the catalogue ("Static", "Other"): a unit's name is
  // never looked up.
  fields.hostName = "Static";
  fields.deviceType = 0x00020000;
  fields.ipMode = 0;
  const std::vector<std::string> expected = {
      "Gerät",
      "Modell:             \tAlder Master Clock ",
      "\t\t0x00020000",
      "Softwareversion: \t2.54",
      "Zeitzonenversion:\t1.10",
      "Bootloader:       \t1.3",
      "",
      "Netzwerk",
      "Netzwerkmodus: \tFest",
      "Hostname:        \tStatic",
      "MAC-Adresse:    \t00:1A:2B:3C:4D:5E",
      "IP-Adresse:       \t192.168.1.20",
      "Subnetzmaske: \t255.255.255.0",
      "Gateway:           \t192.168.1.1",
      "",
  };
  EXPECT_EQ(Lines(UnitInfoText(Unit(fields))), expected);
}

TEST_F(German, NetworkModeWordsAreTranslated) {
  struct Case {
    const char* name;
    bool shortForm;
    std::uint8_t ipMode;
    const char* line;
  };
  const Case cases[] = {
      {"short announce", true, 0, "Netzwerkmodus: \tNicht gemeldet"},
      {"DHCP stays DHCP", false, 1, "Netzwerkmodus: \tDHCP"},
      {"full DHCP", false, 2, "Netzwerkmodus: \tVolles DHCP"},
      {"unnamed mode", false, 99, "Netzwerkmodus: \tUnbekannt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnnounceFields fields;
    fields.shortForm = c.shortForm;
    fields.ipMode = c.ipMode;
    const auto lines = Lines(UnitInfoText(Unit(fields)));
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[8], c.line);
  }
}

TEST_F(German, SyncInfoTranslatesStatesButNotTheUnitsCodes) {
  StatusFields status;
  status.servers[0] = {0, 1, 0x0C, 4, Ip(192, 168, 1, 5)};
  status.servers[1] = {1, 0, 0xFF, 2, Ip(10, 0, 0, 1)};
  status.servers[2] = {7, 0x80, 0xAB, 9, Ip(10, 0, 0, 2)};
  status.servers[3] = {2, 1, 0, 3, Ip(255, 255, 255, 255)};
  CClockNode unit = Unit(AnnounceFields{});
  unit.UpdateStatus(ToBlock(StatusBytes(status)));

  const std::vector<std::string> expected = {
      "Synchronisation",
      "Zeitquelle: \tNTP",
      "Synchron: \tJa",
      "NTP-Server: ",
      "NTP 1:   Ein   STATIC  192.168.1.5\tC  synchron",
      "NTP 2:   Aus   DHCP    10.0.0.1\t",
      "NTP 3:   Ein   UNDEF   10.0.0.2\tAB  undef.",
      "NTP 4:   Ein   MCAST   255.255.255.255\t0  nicht synchron",
  };
  EXPECT_EQ(Lines(SyncInfoText(unit)), expected);
}

// Every refusal the fleet and the unit rules give the window is in the
// catalogue: one that xgettext missed would reach a German operator in
// English.
TEST_F(German, EveryRefusalHasItsGermanText) {
  struct Case {
    const char* name;
    const char* refusal;
  };
  AnnounceFields fullDhcp;
  fullDhcp.ipMode = 2;
  CClockNode fullDhcpUnit = Unit(fullDhcp);
  fullDhcpUnit.UpdateStatus(ToBlock(StatusBytes(StatusFields{})));
  AnnounceFields masterClock;
  masterClock.deviceType = 0x00020000;
  const CClockNode clockUnit = Unit(masterClock);
  const Case cases[] = {
      {"no selection, network", NoSelectionText(UnitAction::kUpdateNetwork)},
      {"no selection, NTP", NoSelectionText(UnitAction::kUpdateNtp)},
      {"no selection, zones", NoSelectionText(UnitAction::kUpdateZones)},
      {"no selection, reboot", NoSelectionText(UnitAction::kReboot)},
      {"no selection, firmware", NoSelectionText(UnitAction::kFirmwareMode)},
      {"several selected", kMultipleUnitsSelected},
      {"no record for the row", kNoRecordForRow},
      {"reply without a selection", kReplyWithoutSelection},
      {"selection vanished", kReplySelectionVanished},
      {"activated without a selection", kActivateWithoutSelection},
      {"NTP without a status reply",
       UnfitFor(UnitAction::kUpdateNtp, clockUnit.Announce(), clockUnit.LastStatus())},
      {"NTP from the DHCP server",
       UnfitFor(UnitAction::kUpdateNtp, fullDhcpUnit.Announce(), fullDhcpUnit.LastStatus())},
      {"zones on a master clock",
       UnfitFor(UnitAction::kUpdateZones, clockUnit.Announce(), clockUnit.LastStatus())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.refusal, nullptr);
    const wxString german = wxGetTranslation(c.refusal);
    EXPECT_NE(german, wxString(c.refusal));
    EXPECT_FALSE(german.empty());
  }
}

// The catalogue of locations stays English for teskctl's zones documents
// even with the German catalogue installed; the dialog looks each label up.
TEST_F(German, ZoneLabelsStayEnglishUntilLookedUp) {
  const wxArrayString labels = BuildZoneCatalogue();
  ASSERT_EQ(labels.size(), static_cast<std::size_t>(kZoneCatalogueSize));
  struct Case {
    int location;
    const char* english;
    const char* german;
  };
  const Case cases[] = {
      {0, "00 - UTC+0 (ZULU) UTC, GMT", "00 - UTC+0 (ZULU) UTC, GMT"},
      {9, "09 - MSK Moscow", "09 - MSK Moskau"},
      {65, "65 - PMST/PMDT US Pierre & Miq.", "65 - PMST/PMDT Saint-Pierre & Miquelon"},
      {99, "99 - Blank Display", "99 - Leere Anzeige"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(labels[c.location].utf8_string(), c.english);
    EXPECT_EQ(wxGetTranslation(labels[c.location]).utf8_string(), c.german);
  }
}

}  // namespace
}  // namespace tesk
