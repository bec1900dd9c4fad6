// SPDX-License-Identifier: MIT

// CSV as spreadsheets read it (RFC 4180): a header row, then one record per
// unit, every record ending in CRLF. The columns are the JSON keys; with
// status, the status fields and ntp1.enabled ... ntp4.lockState follow.
#pragma once

#include <string>
#include <vector>

#include "ctl/found_unit.h"

namespace tesk::ctl {

// A field quoted when it holds a comma, a double quote, CR or LF, with each
// double quote doubled.
std::string CsvField(const std::string& text);

std::string UnitsCsv(const std::vector<FoundUnit>& units, bool withStatus);

}  // namespace tesk::ctl
