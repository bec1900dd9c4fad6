// SPDX-License-Identifier: MIT

#include "protocol/character_type.h"

#include <clocale>

namespace tesk {

bool TakeCharacterTypeFromEnvironment() { return std::setlocale(LC_CTYPE, "") != nullptr; }

}  // namespace tesk
