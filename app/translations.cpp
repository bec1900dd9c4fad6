// SPDX-License-Identifier: MIT

#include "app/translations.h"

#include <wx/translation.h>

#include <clocale>
#include <memory>

namespace tesk {

void TakeLanguageFromEnvironment(const wxString& localeDir, const wxString& domain) {
  std::setlocale(LC_MESSAGES, "");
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
