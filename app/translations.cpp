// SPDX-License-Identifier: MIT

#include "app/translations.h"

#include <wx/arrstr.h>
#include <wx/translation.h>
#include <wx/uilocale.h>
#include <wx/utils.h>

#include <clocale>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tesk {

namespace {

// The toolkit's file loader tells which languages have a catalogue by
// looking into every language folder of every place it searches: on a
// desktop with a few hundred languages installed, some six hundred file
// checks per catalogue, a good part of the window's start. The operator's
// first preferred language with a catalogue of its own, or of its language
// alone, is what the toolkit then chooses; that is looked for directly, in
// the same places and by the toolkit's own search. Only where a preferred
// language has no such catalogue (it may still have a country's: "pt" takes
// "pt_BR") is the toolkit's own look into every folder asked for. English,
// the texts' own language, needs no catalogue. Which language is chosen,
// and the fallbacks, stay the toolkit's. A catalogue found while looking is
// kept for the load that follows, which would read the same file.
class PreferredLanguagesLoader : public wxFileTranslationsLoader {
 public:
  PreferredLanguagesLoader() = default;
  PreferredLanguagesLoader(const PreferredLanguagesLoader&) = delete;
  PreferredLanguagesLoader& operator=(const PreferredLanguagesLoader&) = delete;
  ~PreferredLanguagesLoader() override {
    // A catalogue is freed only by the translations that took it (the
    // toolkit does not export what its destructor needs), so one found but
    // never chosen stays for the life of the process: a few kilobytes, and
    // only when the toolkit chose otherwise.
    static auto* unchosen = new std::vector<wxMsgCatalog*>;
    for (const auto& found : m_found) unchosen->push_back(found.second);
  }

  wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& language) override {
    const auto found = m_found.find({domain, language});
    if (found == m_found.end()) return wxFileTranslationsLoader::LoadCatalog(domain, language);
    wxMsgCatalog* catalog = found->second;
    m_found.erase(found);
    return catalog;
  }

  wxArrayString GetAvailableTranslations(const wxString& domain) const override {
    for (const wxString& preferred : wxUILocale::GetPreferredUILanguages()) {
      const wxString bare = preferred.BeforeFirst('.').BeforeFirst('@');
      const wxString modified =
          preferred.Find('@') == wxNOT_FOUND ? bare : bare + "@" + preferred.AfterFirst('@');
      const wxString language = bare.BeforeFirst('_');
      for (const wxString& candidate : {preferred, modified, bare}) {
        if (Has(domain, candidate)) return wxArrayString(1, &candidate);
      }
      if (language == "en") return wxArrayString();
      if (Has(domain, language)) return wxArrayString(1, &language);
      // Perhaps a country's catalogue of this language.
      return wxFileTranslationsLoader::GetAvailableTranslations(domain);
    }
    return wxArrayString();
  }

 private:
  // Whether `language` has a catalogue of `domain`; one found is kept.
  bool Has(const wxString& domain, const wxString& language) const {
    if (language.empty()) return false;
    const std::pair<wxString, wxString> key{domain, language};
    if (m_found.count(key) > 0) return true;
    wxFileTranslationsLoader files;
    wxMsgCatalog* catalog = files.LoadCatalog(domain, language);
    if (!catalog) return false;
    m_found.emplace(key, catalog);
    return true;
  }

  // Found and not yet taken, by domain and language.
  mutable std::map<std::pair<wxString, wxString>, wxMsgCatalog*> m_found;
};

}  // namespace

void TakeLanguageFromEnvironment(const wxString& localeDir, const wxString& domain) {
#ifdef LC_MESSAGES
  // Where the C library has the category (Windows's has not, and the
  // toolkit takes the language from the system there).
  std::setlocale(LC_MESSAGES, "");
#endif
  // LC_PATH's folders before the installed one, so that a copy started from
  // its build tree takes its own catalogues even where a package is
  // installed; the toolkit alone would look there last.
  wxString path;
  if (wxGetEnv("LC_PATH", &path)) {
    for (const wxString& folder : wxSplit(path, ':', '\0')) {
      if (!folder.empty()) wxFileTranslationsLoader::AddCatalogLookupPathPrefix(folder);
    }
  }
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(localeDir);
  // The language is left unset: the toolkit then takes the operator's
  // preferred languages from the environment, in order, and the first with
  // a catalogue wins. The texts in the sources are English.
  auto translations = std::make_unique<wxTranslations>();
  translations->SetLoader(new PreferredLanguagesLoader);
  translations->AddStdCatalog();
  translations->AddCatalog(domain, wxLANGUAGE_ENGLISH_UK);
  wxTranslations::Set(translations.release());
}

}  // namespace tesk
