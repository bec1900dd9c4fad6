// SPDX-License-Identifier: MIT

// Bytes delivered as the tool's listener delivers them.
#pragma once

#include "protocol/block.h"
#include "tools/unitwire/unit_blocks.h"

namespace tesk::test {

// The heap block the listener would hand on for these bytes (a 76-byte
// announce widened to 84); empty when the listener would drop them.
Block ToBlock(const unitwire::Bytes& bytes);

}  // namespace tesk::test
