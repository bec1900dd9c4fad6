// SPDX-License-Identifier: MIT

#include "app/translations.h"

#include <wx/arrstr.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <clocale>
#include <memory>

namespace tesk {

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
  translations->AddStdCatalog();
  translations->AddCatalog(domain, wxLANGUAGE_ENGLISH_UK);
  wxTranslations::Set(translations.release());
}

}  // namespace tesk
