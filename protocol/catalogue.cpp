// SPDX-License-Identifier: MIT

#include "protocol/catalogue.h"

namespace tesk {

// Scans the table row by row and returns a pointer into it.
const MessageKind* FindMessage(std::uint16_t type) {
  for (const MessageKind& kind : kCatalogue) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

}  // namespace tesk
