// SPDX-License-Identifier: MIT

#include "tests/support/test_locale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tesk::test {
namespace {

constexpr char kLatin1Name[] = "de_DE.ISO-8859-1";

// The folder the locale is made in, removed when the process ends.
class LocaleFolder {
 public:
  // mkdtemp replaces the six X's in place, so `pattern` holds the real name once it succeeds; on
  // failure m_path stays empty.
  LocaleFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tesk-locale-XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_path = pattern;
  }
  ~LocaleFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

std::string MakeLatin1Locale(std::string* reason) {
  // Static, because the locale's files must outlive this call: later setlocale calls load them
  // through LOCPATH.
  static LocaleFolder folder;
  if (folder.Path().empty()) {
    *reason = "no temporary folder for the locale";
    return {};
  }
  const std::string command = "localedef -i de_DE -f ISO-8859-1 '" + folder.Path() + "/" +
                              kLatin1Name + "' >/dev/null 2>&1";
  // localedef also exits non-zero for mere warnings: whether the locale
  // loads is what counts.
  (void)std::system(command.c_str());
  ::setenv("LOCPATH", folder.Path().c_str(), 1);
  // Must come after LOCPATH is set, since that is where setlocale looks. The probe puts the
  // previous LC_CTYPE back when this function returns.
  ScopedCharacterType probe(kLatin1Name);
  if (!probe.Active()) {
    *reason = std::string("localedef could not make ") + kLatin1Name +
              " (it needs the locales package's de_DE source and ISO-8859-1 charmap)";
    return {};
  }
  return kLatin1Name;
}

}  // namespace

ScopedCharacterType::ScopedCharacterType(const char* name) {
  // A null name only queries. The result is copied because a later setlocale may overwrite it. If
  // the new name cannot be set, the locale stays as it was and the destructor merely sets the same
  // one again.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  m_saved = current ? current : "C";
  m_active = std::setlocale(LC_CTYPE, name) != nullptr;
}

ScopedCharacterType::~ScopedCharacterType() { std::setlocale(LC_CTYPE, m_saved.c_str()); }

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : m_name(name) {
  // The value is copied before the change below, which may invalidate getenv's pointer. m_wasSet
  // tells a variable that was set but empty from one that was not set at all.
  if (const char* current = std::getenv(name)) {
    m_saved = current;
    m_wasSet = true;
  }
  if (value) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (m_wasSet) {
    ::setenv(m_name.c_str(), m_saved.c_str(), 1);
  } else {
    ::unsetenv(m_name.c_str());
  }
}

std::string Latin1Locale(std::string* why) {
  static std::string reason;
  // The initializer runs only on the first call, so `reason` is kept static too: later callers get
  // the same explanation without localedef running again.
  static const std::string name = MakeLatin1Locale(&reason);
  if (name.empty() && why) *why = reason;
  return name;
}

// `skipped` is written only when the Latin-1 locale is missing; the list then holds C.UTF-8 alone.
std::vector<std::string> OperatorLocales(std::string* skipped) {
  std::vector<std::string> locales = {"C.UTF-8"};
  const std::string latin1 = Latin1Locale(skipped);
  if (!latin1.empty()) locales.push_back(latin1);
  return locales;
}

}  // namespace tesk::test
