// SPDX-License-Identifier: MIT

// The C library's character-type locale as the tests need it: set for a
// scope, and a Latin-1 locale made for the test process itself.
#pragma once

#include <string>
#include <vector>

namespace tesk::test {

// Sets LC_CTYPE for as long as it lives and then restores the previous one.
class ScopedCharacterType {
 public:
  explicit ScopedCharacterType(const char* name);
  ~ScopedCharacterType();
  ScopedCharacterType(const ScopedCharacterType&) = delete;
  ScopedCharacterType& operator=(const ScopedCharacterType&) = delete;

  bool Active() const { return m_active; }  // the locale was found and set

 private:
  std::string m_saved;
  bool m_active = false;
};

// Sets (or, with null, removes) an environment variable for as long as it
// lives, and then puts back what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string m_name;
  std::string m_saved;
  bool m_wasSet = false;
};

// The name of a Latin-1 locale (de_DE.ISO-8859-1), made once per process by
// localedef in a temporary folder of the process's own, which LOCPATH then
// names for the rest of the run; nothing system-wide changes, and the folder
// goes at exit. Empty when it cannot be made, with the reason in `why`.
std::string Latin1Locale(std::string* why);

// The locales an operator's desktop may run in: C.UTF-8 and, where it can
// be made, the Latin-1 one; `skipped` says why it could not.
std::vector<std::string> OperatorLocales(std::string* skipped);

}  // namespace tesk::test
