// SPDX-License-Identifier: MIT

#include <clocale>

#include "protocol/character_type.h"

namespace tesk {

bool TakeCharacterTypeFromEnvironment() { return std::setlocale(LC_CTYPE, "") != nullptr; }

}  // namespace tesk
