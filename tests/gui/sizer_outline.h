// SPDX-License-Identifier: MIT

// A sizer tree written out one item per line, so a test can compare a
// window's whole layout with the one it should have and name the first item
// that differs.
#pragma once

#include <wx/sizer.h>

#include <string>
#include <vector>

namespace tesk::test {

// Each line is "<indent><proportion> <flags> <border> <item>", indented two
// spaces per level below `sizer`. Flags are named (ALL, CENTER, CENTER_H,
// CENTER_V, EXPAND; others in hex, "0" for none). Items: "vbox", "hbox",
// "box 'label' vertical|horizontal" for a static-box sizer, "grid RxC gap
// V/H", "spacer WxH", and for a window its kind, id and label or value:
// "text 5105 'IP Mode'", "field 12002", "combo 12001", "check 14002
// 'Enable'", "button 5100 '&OK'", "spin 16030", "notebook 16025". Line
// breaks inside labels are written as \n.
std::vector<std::string> SizerOutline(const wxSizer* sizer);

// The first line where two outlines differ, as "line N: got ... expected
// ..."; "" when they are equal.
std::string OutlineDifference(const std::vector<std::string>& actual,
                              const std::vector<std::string>& expected);

// Expects the dialog's top sizer to be a vertical box whose outline is
// `expected`, and every static box to frame its controls as their sibling
// (no children of its own).
void ExpectDialogLayout(const wxWindow* dialog, const std::vector<std::string>& expected);

}  // namespace tesk::test
