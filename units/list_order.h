// SPDX-License-Identifier: MIT

// Where a new row goes in the unit list, which keeps its rows in ascending
// order of their first column. Window-free, so the rule is checked alone.
#pragma once

#include <wx/string.h>

#include <functional>

namespace tesk {

// Rows compare by their first-column text, ignoring case. Given `rowCount`
// rows already in that order (`textAt(i)` is row i's text), returns the row
// at which `text` keeps the order: after every row that does not sort after
// it, so a newcomer lands behind rows equal to it and earlier arrivals keep
// their places.
long SortedRow(long rowCount, const std::function<wxString(long)>& textAt, const wxString& text);

}  // namespace tesk
