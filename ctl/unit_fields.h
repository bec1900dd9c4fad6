// SPDX-License-Identifier: MIT

// The values every output format shows for a unit, each once, in the order
// the formats show them. JSON keeps their types; CSV and the table print
// them as text.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ctl/found_unit.h"

namespace tesk::ctl {

using Json = nlohmann::ordered_json;

struct Field {
  const char* key;  // the JSON key, and the CSV column
  Json value;       // a string, a number, a boolean or null
};

// Host name, MAC, addresses, IP mode, model and versions, from the announce.
// The host name is as the unit sent it, decoded: the table escapes it, JSON
// and CSV escape what their own rules ask. ipModeCode is null for software
// that does not report its IP mode.
std::vector<Field> AnnounceFields(const FoundUnit& unit);

// Synchronisation source and lock, from the status reply; null values for a
// unit that did not answer.
std::vector<Field> StatusFields(const FoundUnit& unit);

// One NTP server entry (k from 0 to 3) of the status reply, each state by
// its name and, for scripts, its code; null values for a unit that did not
// answer.
std::vector<Field> ServerFields(const FoundUnit& unit, std::size_t k);

// A field's value as CSV and the table print it: strings as they are,
// numbers in decimal, booleans as true or false, null as nothing.
std::string FieldText(const Json& value);

}  // namespace tesk::ctl
