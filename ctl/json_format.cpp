// SPDX-License-Identifier: MIT

#include "ctl/json_format.h"

namespace tesk::ctl {
namespace {

// Fields are assigned by key, so when two carry the same key the later value replaces the earlier
// one.
Json Object(const std::vector<Field>& fields) {
  Json o = Json::object();
  for (const Field& f : fields) o[f.key] = f.value;
  return o;
}

Json StatusObject(const FoundUnit& unit) {
  Json status = Object(StatusFields(unit));
  Json servers = Json::array();
  // ServerFields is asked only when there is a status to read. Otherwise the array stays empty but
  // is still written, so a reader finds the key either way.
  if (unit.status) {
    for (std::size_t k = 0; k < status::kServerCount; ++k) {
      Json server = Json::object();
      // Servers count from 1 in the output, so k = 0 is written as server 1.
      server["server"] = k + 1;
      for (const Field& f : ServerFields(unit, k)) server[f.key] = f.value;
      servers.push_back(std::move(server));
    }
  }
  status["ntpServers"] = std::move(servers);
  return status;
}

}  // namespace

Json DiscoveryObject(const DiscoveryFacts& facts) {
  Json o = Json::object();
  o["rounds"] = facts.rounds;
  // A default Json is null, which keeps "cannot tell" apart from a counted 0.
  o["dropped"] = facts.dropped ? Json(*facts.dropped) : Json();
  o["unitsMayBeMissing"] = facts.unitsMayBeMissing;
  return o;
}

Json UnitsDocument(const std::vector<FoundUnit>& units, bool withStatus,
                   const std::optional<DiscoveryFacts>& discovery) {
  Json list = Json::array();
  for (const FoundUnit& u : units) {
    Json unit = Object(AnnounceFields(u));
    unit["addressShared"] = u.addressShared;
    unit["status"] = withStatus ? StatusObject(u) : Json();
    list.push_back(std::move(unit));
  }
  Json document = Json::object();
  document["version"] = kJsonSchemaVersion;
  document["units"] = std::move(list);
  // Without a discovery the key is left out altogether, not written as null.
  if (discovery) document["discovery"] = DiscoveryObject(*discovery);
  return document;
}

}  // namespace tesk::ctl
