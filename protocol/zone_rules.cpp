// SPDX-License-Identifier: MIT

#include "protocol/zone_rules.h"

#include <algorithm>

namespace tesk {

// An empty legend passes, since `all_of` holds over no bytes; one that is too long is refused
// before its bytes are looked at.
bool LegendFitsForm(const std::vector<std::uint8_t>& bytes, bool longForm) {
  return bytes.size() <= kMaxLegendLength &&
         std::all_of(bytes.begin(), bytes.end(),
                     [longForm](std::uint8_t b) { return LegendByteFitsForm(b, longForm); });
}

std::vector<std::uint8_t> LegendBytes(const ZoneTable& table, std::size_t zone) {
  const auto& legend = table.legend[zone];
  // Reducing the stored length again keeps the end iterator inside the field even if a caller
  // wrote a raw byte to the table.
  return std::vector<std::uint8_t>(legend.begin(),
                                   legend.begin() + LegendLengthOf(table.legendLength[zone]));
}

void StoreLegendBytes(ZoneTable& table, std::size_t zone, const std::vector<std::uint8_t>& bytes) {
  // A count equal to the modulus gives length 0, so the legend is stored as empty.
  const std::size_t length = bytes.size() % zones::kLegendLengthModulus;
  auto& legend = table.legend[zone];
  std::copy_n(bytes.begin(), length, legend.begin());
  legend[length] = 0;
  table.legendLength[zone] = static_cast<std::uint8_t>(length);
}

}  // namespace tesk
