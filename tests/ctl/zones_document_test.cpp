// SPDX-License-Identifier: MIT

// The zones document: what get prints, what set reads back, and the faults
// a hand-edited file can hold, each named by file and position.
#include "ctl/zones_document.h"

#include <gtest/gtest.h>

#include <functional>

#include "protocol/zone_rules.h"
#include "tests/ctl/ctl_units.h"

namespace tesk::ctl {
namespace {

using test::Found;
using test::Named;

// Takes zone tables through the document and back: a table is loaded from unit bytes, printed as a
// document, edited as JSON or as raw text, and applied to a table for a given unit. The software
// version given to the fixture decides whether that unit speaks the short or the long form.
// Accepted documents are judged by the resulting table, or by comparing it with a read-back over
// the fields the document gave; refused ones by a piece of the error text. The tests share no
// state, as each builds its own units, documents and tables.
FoundUnit Display(std::uint16_t softwareVersion) {
  auto f = Named("World-Wall", 2, 0x00010010);
  f.softwareVersion = softwareVersion;
  return Found(f);
}

// A table as a unit sends it, loaded as the record loads it.
ZoneTable Loaded(bool longForm) {
  unitwire::ZoneTableFields f;
  f.longForm = longForm;
  f.pageCountByte = 2;
  f.holdTimeByte = 8;
  // The byte is one less than the count it stands for: 4 here reads as zonesPerPage 5 in the
  // document. The hold time has no such offset, since 8 comes out as 8.
  f.zonesPerPageByte = 4;
  // Each entry gives location, flags, legend length and legend. Zone 1 has bit 1 alone and zone 2
  // has bit 0 alone, so a test can tell which of the two bits the calendar value follows.
  f.zones = {{1, 0, 6, unitwire::Legend("LONDON")},
             {54, 2, 8, unitwire::Legend("NEW YORK")},
             {0, 1, 0, {}},
             {31, 0, 6, unitwire::Legend("SYDNEY")}};
  const unitwire::Bytes b = unitwire::ZoneTableBytes(f);
  ZoneTable t;
  // EXPECT rather than ASSERT, because the fatal macros return without a value and so do not
  // compile in a function that returns one.
  EXPECT_TRUE(t.Load(b.data(), b.size(), longForm));
  return t;
}

// What differs between the two forms: the name the document prints, a version that speaks the
// form, and the number of zones in its table.
struct Form {
  const char* name;
  std::uint16_t version;
  bool longForm;
  std::size_t zones;
};
// The versions are neighbours, 0x0253 and 0x0254, so the pair also pins the point where a unit
// changes from the short form to the long one.
const Form kForms[] = {{"short", 0x0253, false, 16}, {"long", 0x0254, true, 30}};

TEST(ZonesDocument, GetDescribesEveryZoneOfTheUnitsForm) {
  for (const Form& form : kForms) {
    const FoundUnit unit = Display(form.version);
    const Json doc = ZonesDocument(unit, Loaded(form.longForm));
    EXPECT_EQ(doc["version"], kZonesSchemaVersion);
    EXPECT_EQ(doc["form"], form.name);
    EXPECT_EQ(doc["mac"], "00:1A:2B:00:00:02");
    EXPECT_EQ(doc["zonesPerPage"], 5);
    // Both forms are expected to yield a pageCount, but on the short form it is null. The test
    // therefore looks for null exactly when the form is not long.
    EXPECT_EQ(doc["pageCount"].is_null(), !form.longForm) << form.name;
    if (form.longForm) {
      EXPECT_EQ(doc["holdTime"], 8);
    }
    // Fatal on a mismatch, since the lines below index into the array and would otherwise read
    // zones that are not there.
    ASSERT_EQ(doc["zones"].size(), form.zones) << form.name;
    const Json& ny = doc["zones"][1];
    EXPECT_EQ(ny["zone"], 1);
    EXPECT_EQ(ny["location"], 54);
    EXPECT_EQ(ny["locationName"], "54 - EST/EDT US Eastern, New York");
    // Zone 1 holds flags 2, which leaves bit 0 clear, so calendar is false. Zone 2 holds flags 1
    // and gives true.
    EXPECT_EQ(ny["calendar"], false);
    EXPECT_EQ(ny["flags"], 2);
    EXPECT_EQ(ny["legend"], "NEW YORK");
    EXPECT_EQ(doc["zones"][2]["calendar"], true);
  }
}

TEST(ZonesDocument, AnUnchangedDocumentSetsTheTableAsLoaded) {
  for (const Form& form : kForms) {
    const FoundUnit unit = Display(form.version);
    const ZoneTable held = Loaded(form.longForm);
    // Starts as a copy of what the unit holds, because applying a document overwrites just the
    // values it gives and leaves the others as they were.
    ZoneTable table = held;
    std::string error;
    ZonesGiven given;
    ASSERT_TRUE(ApplyZonesDocument(ZonesDocument(unit, held).dump(2), "z.json", unit, table, &error,
                                   {}, &given))
        << error;
    // Fields marked in `given` are the ones compared, so an empty result alone would also come
    // from a document that gave nothing. The checks below rule that out by looking at the marks
    // themselves.
    EXPECT_TRUE(ZoneDifferences(unit, table, given, held).empty()) << form.name;
    // Every value the document holds is one a read-back compares.
    EXPECT_EQ(given.pageCount, form.longForm) << form.name;
    for (std::size_t j = 0; j < form.zones; ++j) {
      EXPECT_TRUE(given.location[j] && given.flags[j] && given.legend[j]) << form.name << " " << j;
    }
  }
}

TEST(ZonesDocument, EditsLandWhereTheDialogWouldPutThem) {
  const FoundUnit unit = Display(0x0260);
  const ZoneTable held = Loaded(true);
  Json doc = ZonesDocument(unit, held);
  doc["pageCount"] = 3;
  doc["holdTime"] = 20;
  // With a null code the name alone decides the location. Left at its old code, the entry would be
  // refused because code and name disagree.
  doc["zones"][0]["location"] = nullptr;
  doc["zones"][0]["locationName"] = "CET/CEST Brussels, Frankfurt";  // the text after the code
  doc["zones"][1]["calendar"] = true;                                // bit 1 stays
  // Zone 1 holds flags 2. Were they still given beside calendar true, the two would contradict
  // each other; without them, calendar sets bit 0 on the held value and 2 becomes 3.
  doc["zones"][1].erase("flags");
  doc["zones"][3]["legend"] = "K\u00f6ln";  // one byte for U+00F6
  doc["zones"][4].erase("legend");          // kept as the unit holds it
  ZoneTable t = held;
  std::string error;
  ASSERT_TRUE(ApplyZonesDocument(doc.dump(), "z.json", unit, t, &error)) << error;
  EXPECT_EQ(t.pageCount, 3);
  EXPECT_EQ(t.holdTime, 20);
  EXPECT_EQ(t.location[0], 3);
  EXPECT_EQ(t.flags[1], 3);
  // The document carries the legend as five bytes of UTF-8, the table as four of one byte each.
  // The old legend SYDNEY had an E at index 4, so the zero there shows that the tail of a longer
  // legend is cleared.
  EXPECT_EQ(t.legendLength[3], 4);
  EXPECT_EQ(t.legend[3][1], 0xF6);
  EXPECT_EQ(t.legend[3][4], 0);
  EXPECT_EQ(t.legendLength[4], held.legendLength[4]);
}

TEST(ZonesDocument, FaultsNameTheFileAndThePosition) {
  const FoundUnit longUnit = Display(0x0260);
  const FoundUnit shortUnit = Display(0x0253);
  const std::string good = ZonesDocument(longUnit, Loaded(true)).dump(2);

  // One faulty document, the unit it is applied to, and a piece of the message expected. The text
  // is a function, so it is built when the loop reaches the case.
  struct Case {
    const char* what;
    std::function<std::string()> text;
    const FoundUnit* unit;
    const char* message;
  };
  // Parses the good document afresh on each call, so an edit never carries over into another case.
  // The edit is captured by value because the parameter is gone by the time the returned function
  // runs.
  auto edited = [&](std::function<void(Json&)> edit) {
    return [&good, edit] {
      Json d = Json::parse(good);
      edit(d);
      return d.dump(2);
    };
  };
  const Case cases[] = {
      {"not JSON", [] { return std::string("{\n  \"form\": \"long\",\n  oops\n}"); }, &longUnit,
       "zones.json: line 3, column 3: not valid JSON"},
      {"empty", [] { return std::string(); }, &longUnit, "zones.json: line 1, column 1"},
      {"an array", [] { return std::string("[]"); }, &longUnit, "expected an object"},
      {"other form", [&] { return good; }, &shortUnit,
       "zones.json: form: the unit speaks the short form; expected \"short\", got \"long\""},
      {"too few zones", edited([](Json& d) { d["zones"].erase(29); }), &longUnit,
       "zones.json: zones: expected 30 zones (the long form), got 29"},
      {"unknown name", edited([](Json& d) {
         // Clearing the code makes the name the deciding value. Otherwise the fault would be a
         // disagreement between the two.
         d["zones"][7]["location"] = nullptr;
         d["zones"][7]["locationName"] = "Atlantis";
       }),
       &longUnit, "zones.json: zones[7].locationName: not a zone of the catalogue"},
      {"ambiguous name", edited([](Json& d) {
         d["zones"][7]["location"] = nullptr;
         d["zones"][7]["locationName"] = "Unused";
       }),
       &longUnit, "zones[7].locationName"},
      {"name and code disagree", edited([](Json& d) { d["zones"][1]["location"] = 3; }), &longUnit,
       "zones.json: zones[1]: location 3 and locationName \"54 - EST/EDT US Eastern, New York\""},
      {"code beyond the catalogue", edited([](Json& d) {
         d["zones"][5]["location"] = 100;
         // The old name would disagree with code 100, so it is removed to let the range check be
         // the one that answers.
         d["zones"][5]["locationName"] = nullptr;
       }),
       &longUnit, "zones.json: zones[5].location: expected a location code from 0 to 99, got 100"},
      {"legend too long", edited([](Json& d) { d["zones"][2]["legend"] = "ABCDEFGHIJK"; }),
       &longUnit, "zones.json: zones[2].legend: longer than 10 characters"},
      {"legend beyond a byte", edited([](Json& d) { d["zones"][2]["legend"] = "A\u20acB"; }),
       &longUnit, "zones[2].legend: character 2 is not one byte"},
      {"page count", edited([](Json& d) { d["pageCount"] = 4; }), &longUnit,
       "zones.json: pageCount: expected a whole number from 1 to 3, got 4"},
      {"hold time", edited([](Json& d) { d["holdTime"] = 0; }), &longUnit,
       "zones.json: holdTime: expected a whole number from 1 to 20, got 0"},
      {"flags", edited([](Json& d) { d["zones"][0]["flags"] = "1"; }), &longUnit,
       "zones.json: zones[0].flags: expected a whole number from 0 to 255"},
      {"calendar", edited([](Json& d) { d["zones"][0]["calendar"] = 1; }), &longUnit,
       "zones.json: zones[0].calendar: expected true or false"},
      {"typo", edited([](Json& d) { d["zones"][4]["legnd"] = "X"; }), &longUnit,
       "zones.json: zones[4].legnd: unknown key"},
      {"out of order", edited([](Json& d) { d["zones"][6]["zone"] = 7; }), &longUnit,
       "zones.json: zones[6].zone: expected 6"},
      {"version", edited([](Json& d) { d["version"] = 2; }), &longUnit,
       "zones.json: version: this teskctl reads version 1"},
      {"number beyond a double",
       [&] {
         std::string t = good;
         // Edited as text, since 1e400 is beyond the largest double, about 1.8e308, and cannot be
         // stored as a number in the parsed document. The search relies on the single space after
         // the colon in the printed form, and 13 is the length of the text found, quotes included.
         t.replace(t.find("\"holdTime\": 8"), 13, "\"holdTime\": 1e400");
         return t;
       },
       &longUnit, "zones.json: not a document teskctl can read ("},
      {"escape in a key", edited([](Json& d) { d["zones"][4]["\x1b]0;x\x07"] = 1; }), &longUnit,
       "zones.json: zones[4].\\x1b]0;x\\x07: unknown key"},
  };
  for (const Case& c : cases) {
    // A fresh table for each case, so nothing a refused document may have left behind reaches the
    // next one.
    ZoneTable t = Loaded(true);
    std::string error;
    EXPECT_FALSE(ApplyZonesDocument(c.text(), "zones.json", *c.unit, t, &error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << "\n  got: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
  }
}

// An error line goes to the operator's terminal: whatever control character
// the document holds, in a key, a value or bytes the parser stopped at, shows
// escaped, never raw.
TEST(ZonesDocument, FaultsCarryNoControlCharacter) {
  const FoundUnit unit = Display(0x0260);
  const std::string good = ZonesDocument(unit, Loaded(true)).dump();
  // Kept as a string of its own because a hex escape in C++ takes as many hex digits as follow:
  // written in one literal with "2J", the 2 would be read as part of the escape.
  const std::string csi = "\xc2\x9b";  // U+009B, the C1 control sequence introducer
  auto edited = [&good](const std::function<void(Json&)>& edit) {
    Json d = Json::parse(good);
    edit(d);
    return d.dump();
  };
  struct Case {
    const char* what;
    std::string text;
    const char* shown;  // how the control character appears in the message
  };
  // The cases cover keys, values and text the parser rejects, with C0, DEL and C1 characters. The
  // last two are raw text because a parsed document could not hold them: one is broken syntax, the
  // other a byte that is not valid UTF-8 on its own. The DEL legend is ten letters and one more
  // character, so the length check is what quotes it.
  const Case cases[] = {
      {"escape sequence in a top-level key", edited([](Json& d) { d["\x1b[2J"] = 1; }),
       "\\x1b[2J: unknown key"},
      {"C1 control in a key", edited([&](Json& d) { d["zones"][0][csi + "2J"] = 1; }),
       "zones[0].\\u009b2J: unknown key"},
      {"DEL in a legend", edited([](Json& d) { d["zones"][1]["legend"] = "ABCDEFGHIJ\x7f"; }),
       "longer than 10 characters (one byte each): \"ABCDEFGHIJ\\u007f\""},
      {"C1 control in a location name", edited([&](Json& d) {
         d["zones"][1]["location"] = nullptr;
         d["zones"][1]["locationName"] = csi + "2J";
       }),
       "\"\\u009b2J\""},
      {"C1 control in the form", edited([](Json& d) { d["form"] = "\xc2\x85"; }),
       "got \"\\u0085\""},
      {"DEL where the parser stops", "{\"form\": t\x7fue}", "\\x7f"},
      {"lone C1 byte where the parser stops", "{\"form\": \"\x9b[2J\"}", "\\x9b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZoneTable t = Loaded(true);
    std::string error;
    EXPECT_FALSE(ApplyZonesDocument(c.text, "zones.json", unit, t, &error));
    // Searching backwards from position 0 can match at the start alone, so this demands the file
    // name as a prefix.
    EXPECT_EQ(error.rfind("zones.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.shown), std::string::npos) << error;
    // Looks at raw bytes, since a C1 control can appear in two ways: as 0xC2 followed by 0x80 to
    // 0x9F, or as such a byte alone. The second check lets the byte pass after a lead byte of 0xC0
    // or more, so U+00D6, sent as C3 96, counts as an ordinary letter.
    for (std::size_t i = 0; i < error.size(); ++i) {
      const auto b = static_cast<unsigned char>(error[i]);
      EXPECT_FALSE(
          b < 0x20 || b == 0x7F ||
          (b >= 0x80 && b <= 0x9F && i > 0 && static_cast<unsigned char>(error[i - 1]) == 0xC2))
          << "byte " << i << " of " << error;
      EXPECT_FALSE(b >= 0x80 && b <= 0x9F &&
                   (i == 0 || static_cast<unsigned char>(error[i - 1]) < 0xC0))
          << "lone byte " << i << " of " << error;
    }
  }
}

TEST(ZonesDocument, ACodeBeyondTheCatalogueRestoresWhereTheUnitHoldsIt) {
  const FoundUnit unit = Display(0x0260);
  ZoneTable held = Loaded(true);
  // The catalogue ends at 99, and a document asking for 100 elsewhere is refused. Here 150 passes
  // because the table being set already holds it for that zone, which is why the copy below is
  // taken after this line.
  held.location[9] = 150;
  const Json doc = ZonesDocument(unit, held);
  EXPECT_TRUE(doc["zones"][9]["locationName"].is_null());
  ZoneTable t = held;
  std::string error;
  EXPECT_TRUE(ApplyZonesDocument(doc.dump(), "z.json", unit, t, &error)) << error;
  EXPECT_EQ(t.location[9], 150);
}

// Flattens the differences to one line each, field, asked value and held value, so a single
// comparison checks their content, number and order.
std::string Described(const std::vector<Difference>& differences) {
  std::string text;
  for (const Difference& d : differences) {
    text += d.field + ": " + d.asked + " / " + d.held + "\n";
  }
  return text;
}

TEST(ZonesDocument, DifferencesNameEachFieldTheDocumentGaveAndTheUnitDoesNotHold) {
  const FoundUnit shortUnit = Display(0x0253);
  const ZoneTable held = Loaded(false);
  Json doc = ZonesDocument(shortUnit, held);
  doc["zones"][0]["legend"] = "PARIS";
  doc["zones"][3]["location"] = 9;
  // The printed name belongs to code 31 and would contradict the new code 9.
  doc["zones"][3]["locationName"] = nullptr;
  // Zone 5 is left out: what the unit does there is no concern of the set.
  doc["zones"][5] = Json::object();
  ZoneTable asked = held;
  ZonesGiven given;
  std::string error;
  ASSERT_TRUE(ApplyZonesDocument(doc.dump(), "z.json", shortUnit, asked, &error, {}, &given))
      << error;
  // A unit that took everything reads back exactly what was asked, so nothing is reported.
  EXPECT_TRUE(ZoneDifferences(shortUnit, asked, given, asked).empty());

  ZoneTable read = held;  // a unit that took nothing
  // Zone 5 now differs from the asked table as well, 40 against what was loaded, but the document
  // gave nothing for it and the expected text leaves it out.
  read.location[5] = 40;
  EXPECT_EQ(Described(ZoneDifferences(shortUnit, asked, given, read)),
            "zones[0].legend: \"PARIS\" / \"LONDON\"\n"
            "zones[3].location: 9 / 31\n");
}

// A value the set would mask or drop is refused before anything is sent,
// rather than reported sent and read back as something else.
TEST(ZonesDocument, ValuesTheFormOrTheSetCannotCarryAreRefused) {
  const FoundUnit shortUnit = Display(0x0253);
  const FoundUnit longUnit = Display(0x0260);
  // An edit to an otherwise good document, with the refusal expected or an empty message for
  // acceptance. Accepted cases sit beside refused ones to show where the line runs.
  struct Case {
    const char* what;
    const FoundUnit* unit;
    std::function<void(Json&)> edit;
    const char* message;  // empty: accepted
  };
  const Case cases[] = {
      {"an 8-bit legend on the short form", &shortUnit,
       [](Json& d) { d["zones"][0]["legend"] = "K\u00f6ln"; },
       "z.json: zones[0].legend: character 2 is above U+007F, and a short-form display takes "
       "7-bit legends only"},
      {"the same legend on the long form", &longUnit,
       [](Json& d) { d["zones"][0]["legend"] = "K\u00f6ln"; }, ""},
      {"flag bits the set does not carry", &longUnit, [](Json& d) { d["zones"][3]["flags"] = 4; },
       "z.json: zones[3].flags: the set carries only bits 0 and 1 (values 0 to 3), got 4"},
      {"calendar contradicting the flags", &longUnit,
       [](Json& d) {
         // Flags 2 has bit 0 clear, which means calendar false, so true beside it cannot be
         // honoured.
         d["zones"][1]["flags"] = 2;
         d["zones"][1]["calendar"] = true;
       },
       "z.json: zones[1].calendar: true contradicts flags 2"},
      {"calendar agreeing with the flags", &longUnit,
       [](Json& d) {
         d["zones"][1]["flags"] = 3;
         d["zones"][1]["calendar"] = true;
       },
       ""},
      {"another zones per page", &longUnit, [](Json& d) { d["zonesPerPage"] = 6; },
       "z.json: zonesPerPage: read-only: the unit shows 5 and no set can change it, got 6"},
      {"zones per page as text", &longUnit, [](Json& d) { d["zonesPerPage"] = "5"; },
       "z.json: zonesPerPage: read-only"},
      {"another unit's MAC", &longUnit, [](Json& d) { d["mac"] = "00:1A:2B:00:00:09"; },
       "z.json: mac: the document is of \"00:1A:2B:00:00:09\", the unit is 00:1A:2B:00:00:02; "
       "give --other-unit"},
      {"the unit's MAC in lower case", &longUnit, [](Json& d) { d["mac"] = "00:1a:2b:00:00:02"; },
       ""},
      {"another unit's host name", &longUnit, [](Json& d) { d["hostName"] = "Lobby-Zones"; },
       "z.json: hostName: the document is of \"Lobby-Zones\", the unit is \"World-Wall\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The table must be of the unit's own form, or the document would be refused for its form
    // before the edit is looked at.
    const bool longForm = c.unit == &longUnit;
    Json doc = ZonesDocument(*c.unit, Loaded(longForm));
    c.edit(doc);
    ZoneTable t = Loaded(longForm);
    std::string error;
    const bool accepted = ApplyZonesDocument(doc.dump(), "z.json", *c.unit, t, &error);
    if (*c.message == '\0') {
      EXPECT_TRUE(accepted) << error;
    } else {
      EXPECT_FALSE(accepted);
      EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
  }
}

TEST(ZonesDocument, AnotherUnitsDocumentIsTakenWhenTheOperatorSaysSo) {
  const FoundUnit unit = Display(0x0260);
  Json doc = ZonesDocument(unit, Loaded(true));
  doc["mac"] = "00:1A:2B:00:00:09";
  doc["hostName"] = "Other-Wall";
  doc["zones"][0]["legend"] = "OSLO";
  ZoneTable t = Loaded(true);
  std::string error;
  ZonesOptions options;
  options.otherUnit = true;
  ASSERT_TRUE(ApplyZonesDocument(doc.dump(), "z.json", unit, t, &error, options)) << error;
  // Checks the edited legend too, so the option is shown to let the document take effect and not
  // merely to silence the refusal. Both the MAC and the host name differ here, and one option
  // covers both.
  EXPECT_EQ(LegendBytes(t, 0), (std::vector<std::uint8_t>{'O', 'S', 'L', 'O'}));
}

// A unit that holds flag bits beyond the set's gets its own document back
// unrefused: an honest echo changes nothing.
TEST(ZonesDocument, FlagBitsTheUnitHoldsAlreadyPassUnchanged) {
  const FoundUnit unit = Display(0x0260);
  ZoneTable held = Loaded(true);
  // 0x85 is bits 0, 2 and 7, of which the set carries bit 0 alone. Flags 4 on a zone that holds 0
  // is refused; this value passes because it equals the one already held.
  held.flags[6] = 0x85;
  ZoneTable t = held;
  std::string error;
  ZonesGiven given;
  ASSERT_TRUE(
      ApplyZonesDocument(ZonesDocument(unit, held).dump(), "z.json", unit, t, &error, {}, &given))
      << error;
  EXPECT_TRUE(ZoneDifferences(unit, t, given, held).empty());
}

}  // namespace
}  // namespace tesk::ctl
