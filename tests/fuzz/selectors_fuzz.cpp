// SPDX-License-Identifier: MIT

// Any selection over a small fixed fleet: unit names and a host name pattern
// as the operator types them, with --all, --model and whether one unit is
// wanted.
//
// The first input byte holds the switches (bit 0 --all, bit 1 one unit
// wanted, bits 2-3 the model class, 0 for none); the rest, split at NUL
// bytes, is the pattern and then each unit name. Checked: no crash; the units
// chosen are indices into the fleet, each once and in fleet order; a
// selection that chose none says why and one that chose some reports no
// error; where one unit is wanted, at most one is chosen; every unit chosen is
// of the model asked for.

#include <string>
#include <vector>

#include "ctl/selectors.h"
#include "tests/fuzz/fuzz_check.h"
#include "tools/unitwire/unit_blocks.h"

namespace {

using tesk::ctl::FoundUnit;
using tesk::ctl::ModelClass;
using tesk::fuzz::Fold;
namespace wire = tesk::unitwire;

std::vector<FoundUnit>* g_fleet;

FoundUnit Unit(const std::string& hostName, std::uint8_t last, std::uint32_t address,
               std::uint32_t deviceType) {
  wire::AnnounceFields f;
  f.hostName = hostName;
  f.mac[5] = last;
  f.address = address;
  f.deviceType = deviceType;
  auto unit = tesk::ctl::UnitFromAnnounce(wire::AnnounceBytes(f), address);
  FUZZ_CHECK(unit.has_value());
  return *unit;
}

// Units that make selecting hard: one name carried twice in different case,
// a MAC carried twice at two addresses, a unit that announces 0.0.0.0, a name
// with pattern characters in it, a name that reads as an address, an empty
// name, a name beyond ASCII and one of each model class.
std::vector<FoundUnit> Fleet() {
  return {
      Unit("Hall-East", 0x01, wire::Ip(10, 0, 0, 1), 0x00020000),
      Unit("hall-east", 0x02, wire::Ip(10, 0, 0, 2), 0x00010010),
      Unit("Twin", 0x03, wire::Ip(10, 0, 0, 3), 0x00030001),
      Unit("Twin", 0x03, wire::Ip(10, 0, 0, 4), 0x00030001),
      Unit("unset", 0x05, 0, 0x00020000),
      Unit("[a-z]*?", 0x06, wire::Ip(10, 0, 0, 6), 0x00010003),
      Unit("10.0.0.1", 0x07, wire::Ip(10, 0, 0, 7), 0x00020000),
      Unit("", 0x08, wire::Ip(10, 0, 0, 8), 0x00020000),
      Unit("K\xFC"
           "che",
           0x09, wire::Ip(192, 168, 1, 9), 0x00010010),
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::vector<FoundUnit> fleet = Fleet();
  g_fleet = &fleet;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t switches = data[0];
  std::vector<std::string> parts(1);
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      parts.emplace_back();
    } else {
      parts.back() += static_cast<char>(data[i]);
    }
  }

  tesk::ctl::Selection s;
  s.all = (switches & 1) != 0;
  const bool exactlyOne = (switches & 2) != 0;
  const int model = (switches >> 2) & 3;
  if (model != 0) s.model = static_cast<ModelClass>(model - 1);
  s.match = parts[0];
  s.units.assign(parts.begin() + 1, parts.end());

  for (const std::string& u : s.units) Fold(static_cast<std::uint64_t>(tesk::ctl::KindOf(u)));
  Fold(tesk::ctl::CheckSelection(s).size());

  const std::vector<FoundUnit>& fleet = *g_fleet;
  const tesk::ctl::Selected got = tesk::ctl::Select(fleet, s, exactlyOne);
  for (std::size_t k = 0; k < got.indices.size(); ++k) {
    FUZZ_CHECK(got.indices[k] < fleet.size());
    FUZZ_CHECK(k == 0 || got.indices[k - 1] < got.indices[k]);  // each once, in order
    if (s.model) {
      FUZZ_CHECK(tesk::ctl::ModelClassOf(fleet[got.indices[k]].announce.deviceType) == *s.model);
    }
  }
  if (exactlyOne) FUZZ_CHECK(got.indices.size() <= 1);
  FUZZ_CHECK(got.error.empty() == !got.indices.empty());
  Fold(got.error.size());
  Fold(tesk::ctl::CandidateLines(fleet, got.indices).size());
  return 0;
}
