// SPDX-License-Identifier: MIT

#include <clocale>

#include "protocol/character_type.h"

namespace tesk {

// Windows names no character set in the environment: 8-bit text is read in
// the system's code page, as every Windows program reads it.
bool TakeCharacterTypeFromEnvironment() { return std::setlocale(LC_CTYPE, ".ACP") != nullptr; }

}  // namespace tesk
