// SPDX-License-Identifier: MIT

#include "ctl/fleet_expectation.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

#include "ctl/printable.h"

namespace tesk::ctl {
namespace {

// "00:1a:2b:3c:4d:5e" as "00:1A:2B:3C:4D:5E"; empty unless six pairs of
// hexadecimal digits joined by colons.
std::string CanonicalMac(const std::string& text) {
  constexpr std::size_t kMacTextSize = 17;
  if (text.size() != kMacTextSize) return std::string();
  std::string mac;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (i % 3 == 2) {
      if (c != ':') return std::string();
      mac += ':';
    } else {
      if (std::isxdigit(c) == 0) return std::string();
      mac += static_cast<char>(std::toupper(c));
    }
  }
  return mac;
}

}  // namespace

std::optional<std::vector<ExpectedUnit>> ReadFleetExpectation(const std::string& text,
                                                              const std::string& source,
                                                              std::string* error) {
  const auto refuse = [&](const std::string& why) -> std::optional<std::vector<ExpectedUnit>> {
    *error = Printable(source) + ": " + why;
    return std::nullopt;
  };
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return refuse("not a JSON document");
  if (!doc.is_object()) return refuse("not a fleet backup document (not a JSON object)");
  const auto schema = doc.find("schema");
  if (schema == doc.end() || !schema->is_string() || *schema != kFleetBackupSchema) {
    return refuse(std::string("not a fleet backup document (its schema is not \"") +
                  kFleetBackupSchema + "\")");
  }
  const auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer() || *version != kFleetBackupVersion) {
    return refuse("a fleet backup of version " + (version == doc.end() ? "none" : version->dump()) +
                  "; this teskctl reads version " + std::to_string(kFleetBackupVersion));
  }
  const auto units = doc.find("units");
  if (units == doc.end() || !units->is_array()) return refuse("\"units\" is not a list");
  std::vector<ExpectedUnit> expected;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < units->size(); ++i) {
    const nlohmann::json& u = (*units)[i];
    const std::string where = "unit " + std::to_string(i + 1);
    if (!u.is_object()) return refuse(where + " is not an object");
    const auto mac = u.find("mac");
    const std::string canonical =
        mac != u.end() && mac->is_string() ? CanonicalMac(mac->get<std::string>()) : "";
    if (canonical.empty()) return refuse(where + ": no MAC of the form 00:1A:2B:3C:4D:5E");
    // A unit listed twice is expected once.
    if (!seen.insert(canonical).second) continue;
    ExpectedUnit e{canonical, ""};
    const auto identity = u.find("identity");
    if (identity != u.end() && identity->is_object()) {
      const auto name = identity->find("hostName");
      if (name != identity->end() && name->is_string()) e.hostName = name->get<std::string>();
    }
    expected.push_back(e);
  }
  return expected;
}

}  // namespace tesk::ctl
