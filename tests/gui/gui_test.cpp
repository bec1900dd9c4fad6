// SPDX-License-Identifier: MIT

#include "tests/gui/gui_test.h"

#include <glib.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>

namespace tesk::test {

// Stands in for the operator: answers modal dialogs, sets controls and runs the event loop until a
// condition holds. The message box expectations compare what a box would show and return OK. The
// dialog helpers run the initial transfer and an edit, which can use the control helpers, then
// accept or cancel. Both loop runners share RunPasses and differ in what one pass does.
int ExpectErrorBox::OnInvoked(wxMessageDialog* dialog) const {
  EXPECT_EQ(dialog->GetCaption().utf8_string(), "Tesk Error");
  EXPECT_EQ(dialog->GetMessage().utf8_string(), m_message.utf8_string());
  EXPECT_EQ(dialog->GetMessageDialogStyle() & (wxOK | wxCANCEL | wxYES_NO | wxICON_MASK),
            wxOK | wxICON_ERROR);
  return wxID_OK;
}

wxString ExpectErrorBox::GetDefaultDescription() const { return "error box \"" + m_message + "\""; }

int ExpectMessageBox::OnInvoked(wxMessageDialog* dialog) const {
  EXPECT_EQ(dialog->GetCaption().utf8_string(), m_caption.utf8_string());
  EXPECT_EQ(dialog->GetMessage().utf8_string(), m_message.utf8_string());
  // Only button and icon bits are compared, so m_style must hold no flag outside this mask or the
  // check cannot pass.
  EXPECT_EQ(dialog->GetMessageDialogStyle() & (wxOK | wxCANCEL | wxYES_NO | wxICON_MASK), m_style);
  return wxID_OK;
}

wxString ExpectMessageBox::GetDefaultDescription() const {
  return "message box \"" + m_caption + "\": \"" + m_message + "\"";
}

int OperateDialog(wxDialog* dialog, const std::function<void()>& edit) {
  dialog->InitDialog();  // runs TransferDataToWindow, as showing does
  if (edit) edit();
  // The transfer is skipped when validation fails, so rejected input is not copied out of the
  // controls.
  if (!dialog->Validate() || !dialog->TransferDataFromWindow()) return wxID_NONE;
  return wxID_OK;
}

int CancelDialog(wxDialog* dialog, const std::function<void()>& edit) {
  dialog->InitDialog();
  if (edit) edit();
  return wxID_CANCEL;
}

void TypeInto(wxWindow* window, const wxString& text) {
  auto* text_ctrl = dynamic_cast<wxTextCtrl*>(window);
  ASSERT_NE(text_ctrl, nullptr);
  text_ctrl->SetFocus();
  // ChangeValue raises no text event, so handlers hear only of the insertion below.
  text_ctrl->ChangeValue(wxString());
  // WriteText goes through the same insertion path as typing, so a maximum
  // length set on the control applies.
  text_ctrl->WriteText(text);
}

void Choose(wxWindow* window, int index) {
  auto* combo = dynamic_cast<wxComboBox*>(window);
  ASSERT_NE(combo, nullptr);
  combo->SetSelection(index);
  // SetSelection raises no event, so one is built by hand. A negative index clears the selection
  // and sends an empty string.
  wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
  event.SetEventObject(combo);
  event.SetInt(index);
  event.SetString(index >= 0 ? combo->GetString(index) : wxString());
  combo->GetEventHandler()->ProcessEvent(event);
}

void Click(wxWindow* window) {
  auto* box = dynamic_cast<wxCheckBox*>(window);
  ASSERT_NE(box, nullptr);
  // Toggled before the event is filled in, so handlers receive the new state.
  box->SetValue(!box->GetValue());
  wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
  event.SetEventObject(box);
  event.SetInt(box->GetValue() ? 1 : 0);
  box->GetEventHandler()->ProcessEvent(event);
}

namespace {

// Runs `pass` until `done` holds or the deadline passes, asking `done`
// before and after every pass. `pass` says whether it found anything to do;
// when it did not, the other thread gets a moment without a spinning CPU.
bool RunPasses(const std::function<bool()>& done, int timeoutMs,
               const std::function<bool()>& pass) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    // Checked only between passes, so a long pass can overrun the deadline.
    if (std::chrono::steady_clock::now() > deadline) return false;
    const bool busy = pass();
    if (done()) break;
    if (!busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  return RunPasses(done, timeoutMs, [] {
    wxTheApp->ProcessPendingEvents();
    wxYield();
    // Reports no work, so RunPasses sleeps a millisecond after each pass that leaves the condition
    // unmet.
    return false;
  });
}

bool RunPassByPass(const std::function<bool()>& done, int timeoutMs) {
  return RunPasses(done, timeoutMs, [&] {
    wxTheApp->ProcessPendingEvents();
    // Asked between the two halves, because the loop iteration could change a state the queued
    // events just produced.
    if (done()) return true;
    // Handles what is ready in the default context without waiting for more.
    return g_main_context_iteration(nullptr, FALSE) != FALSE;
  });
}

}  // namespace tesk::test
