// SPDX-License-Identifier: MIT

// The window's language as the start-up step chooses it, against the
// toolkit's own loader in the same environment: for every mix of preferred
// languages and catalogues, the same catalogue, or English.
#include "app/translations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/translation.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_locale.h"

namespace tesk::test {
namespace {

constexpr char kDomain[] = "probe";
constexpr char kMessage[] = "Scan";

// Writes a message catalogue (the .mo format) of one message, the text
// naming the catalogue's language, with the header the toolkit reads first.
void WriteCatalogue(const std::string& path, const std::string& translation) {
  const std::vector<std::pair<std::string, std::string>> entries{
      {"", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=2; plural=(n != 1);\n"},
      {kMessage, translation}};  // sorted by original, as the format wants
  const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
  const std::uint32_t originals = 28;
  const std::uint32_t translations = originals + 8 * count;
  std::uint32_t text = translations + 8 * count;
  std::vector<std::uint32_t> words{0x950412de, 0, count, originals, translations, 0, text};
  std::string strings;
  std::vector<std::uint32_t> table;
  for (int side = 0; side < 2; ++side) {
    for (const auto& entry : entries) {
      const std::string& s = side == 0 ? entry.first : entry.second;
      table.push_back(static_cast<std::uint32_t>(s.size()));
      table.push_back(text + static_cast<std::uint32_t>(strings.size()));
      strings += s;
      strings += '\0';
    }
  }
  words.insert(words.end(), table.begin(), table.end());
  std::ofstream out(path, std::ios::binary);
  for (const std::uint32_t w : words) {
    const char bytes[4] = {static_cast<char>(w & 0xFF), static_cast<char>((w >> 8) & 0xFF),
                           static_cast<char>((w >> 16) & 0xFF), static_cast<char>(w >> 24)};
    out.write(bytes, 4);
  }
  out << strings;
  ASSERT_TRUE(out.good()) << path;
}

// A folder of catalogues of the probe domain, laid out as an installed
// locale folder is, in both places the toolkit looks.
class CatalogueFolder {
 public:
  CatalogueFolder() {
    char pattern[] = "/tmp/tesk-translations.XXXXXX";
    m_root = ::mkdtemp(pattern) ? pattern : "";
  }
  ~CatalogueFolder() {
    if (!m_root.empty()) std::system(("rm -rf '" + m_root + "'").c_str());
  }
  CatalogueFolder(const CatalogueFolder&) = delete;
  CatalogueFolder& operator=(const CatalogueFolder&) = delete;

  void Add(const std::string& language, bool inMessagesFolder = true) {
    std::string folder = m_root + "/" + language;
    ::mkdir(folder.c_str(), 0700);
    if (inMessagesFolder) {
      folder += "/LC_MESSAGES";
      ::mkdir(folder.c_str(), 0700);
    }
    WriteCatalogue(folder + "/" + kDomain + ".mo", "Scan (" + language + ")");
  }
  const std::string& Root() const { return m_root; }

 private:
  std::string m_root;
};

// What a translations object gives for the probe message: the catalogue's
// language, or English where none was taken.
std::string Shown(wxTranslations& translations) {
  const wxString* text = translations.GetTranslatedString(kMessage, kDomain);
  return text ? std::string(text->utf8_str()) : std::string(kMessage);
}

struct Environment {
  const char* name;
  const char* language;  // LANGUAGE, or null for unset
  const char* lang;      // LANG
  const char* expected;  // what the window shows
};

TEST(Translations, TheCatalogueChosenIsTheOneTheToolkitsOwnLoaderChooses) {
  // The loader asks the application where its resources are.
  wxInitializer toolkit;
  ASSERT_TRUE(toolkit.IsOk());
  CatalogueFolder folder;
  ASSERT_FALSE(folder.Root().empty());
  folder.Add("de");
  folder.Add("de_AT");
  folder.Add("pt_BR");
  folder.Add("fr", /*inMessagesFolder=*/false);
  folder.Add("sr@latin");

  const Environment kCases[] = {
      {"a language with a catalogue", "de", "C.UTF-8", "Scan (de)"},
      {"a country's own catalogue", "de_AT", "C.UTF-8", "Scan (de_AT)"},
      {"a country without one falls back to the language", "de_CH", "C.UTF-8", "Scan (de)"},
      {"a language whose catalogues are all a country's", "pt", "C.UTF-8", "Scan (pt_BR)"},
      {"the country of that language", "pt_BR", "C.UTF-8", "Scan (pt_BR)"},
      {"a catalogue beside the messages folder", "fr", "C.UTF-8", "Scan (fr)"},
      {"the first preferred language with a catalogue", "it:fr:de", "C.UTF-8", "Scan (fr)"},
      {"English preferred before a catalogue", "en:de", "C.UTF-8", "Scan"},
      {"British English, the texts' own", "en_GB:de", "C.UTF-8", "Scan"},
      {"a modifier", "sr@latin", "C.UTF-8", "Scan (sr@latin)"},
      {"no catalogue at all", "zh_CN:ja", "C.UTF-8", "Scan"},
      {"the locale alone", nullptr, "de_AT.UTF-8", "Scan (de_AT)"},
      {"the locale's language", nullptr, "de_LU.UTF-8", "Scan (de)"},
      {"an English locale", nullptr, "en_US.UTF-8", "Scan"},
      {"another English locale before a catalogue", "en_AU:de", "C.UTF-8", "Scan"},
      {"a language without, then one with a catalogue", "it:de", "C.UTF-8", "Scan (de)"},
      {"a country's catalogue only after every preferred one", "pt:de", "C.UTF-8", "Scan (de)"},
      {"a language's catalogue for its country, before the next", "de_CH:fr", "C.UTF-8",
       "Scan (de)"},
      {"a country's own, before the next", "de_AT:fr", "C.UTF-8", "Scan (de_AT)"},
      {"the C locale", nullptr, "C", "Scan"},
      {"the C locale in UTF-8", nullptr, "C.UTF-8", "Scan"},
  };
  for (const Environment& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironment language("LANGUAGE", c.language);
    ScopedEnvironment all("LC_ALL", nullptr);
    ScopedEnvironment messages("LC_MESSAGES", nullptr);
    ScopedEnvironment lang("LANG", c.lang);

    TakeLanguageFromEnvironment(folder.Root(), kDomain);
    ASSERT_NE(wxTranslations::Get(), nullptr);
    const std::string ours = Shown(*wxTranslations::Get());

    // The toolkit's own loader, which looks into every language folder.
    wxTranslations stock;
    stock.AddCatalog(kDomain, wxLANGUAGE_ENGLISH_UK);
    EXPECT_EQ(ours, Shown(stock));
    EXPECT_EQ(ours, c.expected);
    // The toolkit's catalogue, from the system's folders, chosen alike.
    wxTranslations stockStd;
    stockStd.AddStdCatalog();
    for (const char* text : {"&Cancel", "&Open", "Error"}) {
      SCOPED_TRACE(text);
      const wxString* mine = wxTranslations::Get()->GetTranslatedString(text, "wxstd-3.2");
      const wxString* theirs = stockStd.GetTranslatedString(text, "wxstd-3.2");
      EXPECT_EQ(mine ? *mine : wxString(text), theirs ? *theirs : wxString(text));
    }
  }
  wxTranslations::Set(nullptr);
}

}  // namespace
}  // namespace tesk::test
