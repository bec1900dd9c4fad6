// SPDX-License-Identifier: MIT

// The one way in for the tests that operate a time zone dialog: its record
// and its controls, as an operator (or a test playing one) reaches them. The
// dialog's own surface stays what the frame needs.
#pragma once

class CClockNode;
class CTZDialog;
class wxCheckBox;
class wxComboBox;
class wxNotebook;
class wxPanel;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace tesk {

class TzDialogProbe {
 public:
  static CClockNode* Unit(const CTZDialog& dialog);
  static wxComboBox* PageCountChoice(const CTZDialog& dialog);
  static wxSpinCtrl* HoldTimeSpin(const CTZDialog& dialog);
  static wxNotebook* Notebook(const CTZDialog& dialog);
  static wxPanel* Page(const CTZDialog& dialog, int page);
  static wxStaticText* RowLabel(const CTZDialog& dialog, int page, int row);
  static wxCheckBox* Calendar(const CTZDialog& dialog, int page, int row);
  static wxTextCtrl* Legend(const CTZDialog& dialog, int page, int row);
  static wxComboBox* ZoneChoice(const CTZDialog& dialog, int page, int row);
};

}  // namespace tesk
