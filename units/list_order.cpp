// SPDX-License-Identifier: MIT

#include "units/list_order.h"

namespace tesk {

long SortedRow(long rowCount, const std::function<wxString(long)>& textAt, const wxString& text) {
  // The first row that sorts strictly after `text`; a binary search, since a
  // scan answer can bring thousands of units and each probe reads a row.
  long low = 0;
  long high = rowCount;
  while (low < high) {
    const long mid = low + (high - low) / 2;
    if (text.CmpNoCase(textAt(mid)) < 0) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return low;
}

}  // namespace tesk
