// SPDX-License-Identifier: MIT

#include "tests/support/screened_block.h"

#include "protocol/screening.h"

namespace tesk::test {

// Goes through Screen itself, so tests get exactly the block it makes.
Block ToBlock(const unitwire::Bytes& bytes) { return Screen(bytes.data(), bytes.size()).block; }

}  // namespace tesk::test
