// SPDX-License-Identifier: MIT

#include "tests/gui/sizer_outline.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <sstream>

namespace tesk::test {
namespace {

std::string Quoted(const wxString& text) {
  std::string out = "'";
  for (const char c : text.utf8_string()) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + "'";
}

std::string FlagNames(int flags) {
  std::vector<std::string> names;
  if ((flags & wxALL) == wxALL) {
    names.push_back("ALL");
    flags &= ~wxALL;
  }
  if ((flags & wxALIGN_CENTER) == wxALIGN_CENTER) {
    names.push_back("CENTER");
    flags &= ~wxALIGN_CENTER;
  }
  const struct {
    int flag;
    const char* name;
  } single[] = {{wxALIGN_CENTER_HORIZONTAL, "CENTER_H"},
                {wxALIGN_CENTER_VERTICAL, "CENTER_V"},
                {wxEXPAND, "EXPAND"}};
  for (const auto& s : single) {
    if (flags & s.flag) {
      names.push_back(s.name);
      flags &= ~s.flag;
    }
  }
  if (flags != 0) {
    std::ostringstream hex;
    hex << "0x" << std::hex << flags;
    names.push_back(hex.str());
  }
  if (names.empty()) return "0";
  std::string joined = names[0];
  for (std::size_t i = 1; i < names.size(); ++i) joined += "|" + names[i];
  return joined;
}

std::string DescribeWindow(const wxWindow* w) {
  const std::string id = std::to_string(w->GetId());
  if (dynamic_cast<const wxStaticText*>(w)) return "text " + id + " " + Quoted(w->GetLabel());
  if (dynamic_cast<const wxCheckBox*>(w)) return "check " + id + " " + Quoted(w->GetLabel());
  if (dynamic_cast<const wxButton*>(w)) return "button " + id + " " + Quoted(w->GetLabel());
  if (dynamic_cast<const wxComboBox*>(w)) return "combo " + id;
  if (dynamic_cast<const wxSpinCtrl*>(w)) return "spin " + id;
  if (dynamic_cast<const wxTextCtrl*>(w)) return "field " + id;
  if (dynamic_cast<const wxNotebook*>(w)) return "notebook " + id;
  return std::string("window ") + wxString(w->GetClassInfo()->GetClassName()).utf8_string() + " " +
         id;
}

std::string DescribeSizer(const wxSizer* s) {
  if (auto* box = dynamic_cast<const wxStaticBoxSizer*>(s)) {
    return "box " + Quoted(box->GetStaticBox()->GetLabel()) +
           (box->GetOrientation() == wxVERTICAL ? " vertical" : " horizontal");
  }
  if (auto* grid = dynamic_cast<const wxFlexGridSizer*>(s)) {
    return "grid " + std::to_string(grid->GetRows()) + "x" + std::to_string(grid->GetCols()) +
           " gap " + std::to_string(grid->GetVGap()) + "/" + std::to_string(grid->GetHGap());
  }
  if (auto* box = dynamic_cast<const wxBoxSizer*>(s)) {
    return box->GetOrientation() == wxVERTICAL ? "vbox" : "hbox";
  }
  return "sizer";
}

void Outline(const wxSizer* sizer, int depth, std::vector<std::string>& lines) {
  for (const wxSizerItem* item : sizer->GetChildren()) {
    std::ostringstream line;
    line << std::string(2 * depth, ' ') << item->GetProportion() << ' '
         << FlagNames(item->GetFlag()) << ' ' << item->GetBorder() << ' ';
    if (item->IsSizer()) {
      line << DescribeSizer(item->GetSizer());
      lines.push_back(line.str());
      Outline(item->GetSizer(), depth + 1, lines);
      continue;
    }
    if (item->IsSpacer()) {
      const wxSize size = item->GetSpacer();
      line << "spacer " << size.x << 'x' << size.y;
    } else {
      line << DescribeWindow(item->GetWindow());
    }
    lines.push_back(line.str());
  }
}

}  // namespace

std::vector<std::string> SizerOutline(const wxSizer* sizer) {
  std::vector<std::string> lines;
  if (sizer) Outline(sizer, 0, lines);
  return lines;
}

std::string OutlineDifference(const std::vector<std::string>& actual,
                              const std::vector<std::string>& expected) {
  const std::size_t n = std::max(actual.size(), expected.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string got = i < actual.size() ? actual[i] : "(nothing)";
    const std::string want = i < expected.size() ? expected[i] : "(nothing)";
    if (got != want) {
      return "line " + std::to_string(i + 1) + ": got \"" + got + "\", expected \"" + want + "\"";
    }
  }
  return "";
}

void ExpectDialogLayout(const wxWindow* dialog, const std::vector<std::string>& expected) {
  const auto* top = dynamic_cast<const wxBoxSizer*>(dialog->GetSizer());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetOrientation(), wxVERTICAL);
  EXPECT_EQ(OutlineDifference(SizerOutline(top), expected), "");
  for (const wxWindow* child : dialog->GetChildren()) {
    if (const auto* box = dynamic_cast<const wxStaticBox*>(child)) {
      EXPECT_TRUE(box->GetChildren().empty()) << box->GetLabel().utf8_string();
    }
  }
}

}  // namespace tesk::test
