// SPDX-License-Identifier: MIT

#include "tests/ctl/ctl_units.h"

#include <gtest/gtest.h>

#include "tests/support/screened_block.h"

namespace tesk::test {

using unitwire::AnnounceFields;
using unitwire::StatusFields;

// Builds the announce bytes and reads them back through UnitFromAnnounce, with the unit's own
// address as the second argument.
ctl::FoundUnit Found(const AnnounceFields& fields) {
  const Block block = ToBlock(unitwire::AnnounceBytes(fields));
  const ctl::Bytes bytes(block.data(), block.data() + block.size());
  auto unit = ctl::UnitFromAnnounce(bytes, fields.address);
  EXPECT_TRUE(unit.has_value());
  // EXPECT_TRUE records a failure but does not stop, so an empty result must not be dereferenced.
  return unit ? *unit : ctl::FoundUnit{};
}

ctl::FoundUnit Found(const AnnounceFields& fields, const StatusFields& status) {
  ctl::FoundUnit unit = Found(fields);
  EXPECT_TRUE(ctl::AttachStatus(unit, unitwire::StatusBytes(status)));
  return unit;
}

// Two units with the same last byte share MAC, identifier and address.
AnnounceFields Named(const std::string& hostName, std::uint8_t last, std::uint32_t deviceType) {
  AnnounceFields f;
  f.hostName = hostName;
  f.mac = {0x00, 0x1A, 0x2B, 0x00, 0x00, last};
  f.address = unitwire::Ip(10, 0, 0, last);
  f.unitId[0] = last;
  f.deviceType = deviceType;
  return f;
}

}  // namespace tesk::test
