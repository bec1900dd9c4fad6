// SPDX-License-Identifier: MIT

// The character set of the operator's locale, for the 8-bit texts units send.
#pragma once

namespace tesk {

// Takes the character-type category (LC_CTYPE), and only that one, from the
// environment (LC_ALL, LC_CTYPE or LANG), as the C library's locale. The
// toolkit does not on this platform, and without it every narrow conversion
// is the C locale's: a UTF-8 host name shows as its single bytes. Numbers,
// messages and collation stay the C locale's, so no text the tool formats
// changes. False when the environment names a locale that is not installed;
// the C locale then stays, and the one-character-per-byte fallbacks apply.
// On Windows, where the environment names no character set, the system's
// code page is taken instead.
bool TakeCharacterTypeFromEnvironment();

}  // namespace tesk
