// SPDX-License-Identifier: MIT

// What every GUI test shares: the captured datagrams, the modal-dialog test
// hook and the expectations that answer the tool's dialogs.
//
// Include this header before anything that includes wx/testing.h: it makes
// a failed dialog expectation fail the test instead of opening an assert box.
#pragma once

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include <functional>
#include <vector>

class GTestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS GTestModalHook
#include <wx/testing.h>

#include "protocol/interfaces.h"
#include "protocol/send_recorder.h"
#include "protocol/transport.h"
#include "tests/support/screened_block.h"
#include "tools/unitwire/unit_blocks.h"

class GTestModalHook : public wxTestingModalHook {
 public:
  GTestModalHook(const char* file, int line, const char* func)
      : wxTestingModalHook(file, line, func), m_file(file), m_line(line) {}

 protected:
  void ReportFailure(const wxString& msg) override {
    ADD_FAILURE_AT(m_file, m_line) << msg.utf8_string();
  }

 private:
  const char* m_file;
  int m_line;
};

namespace tesk::test {

// Every GUI test builds what a unit sends, and hands it on as the listener
// would.
using namespace tesk::unitwire;

// One datagram as a send routine handed it to the transport primitive.
using SentDatagram = RecordedSend;

// Captures every datagram sent while it lives; nothing reaches a socket. The
// machine's interfaces are hidden meanwhile, so that a broadcast is one
// datagram however many the machine has.
class CapturedSends : public SendRecorder {
 public:
  CapturedSends() : SendRecorder(Interfaces::kHidden) {}
};

// Expects a message box captioned "Tesk Error" with the error icon, an OK
// button and exactly this message, and answers it with OK.
class ExpectErrorBox : public wxExpectModalBase<wxMessageDialog, ExpectErrorBox> {
 public:
  explicit ExpectErrorBox(const wxString& message) : m_message(message) {}

 protected:
  int OnInvoked(wxMessageDialog* dialog) const override;
  wxString GetDefaultDescription() const override;

 private:
  wxString m_message;
};

// Expects a message box with exactly this caption, message and style
// (wxOK | icon flags), and answers it with OK.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox> {
 public:
  ExpectMessageBox(const wxString& caption, const wxString& message, long style)
      : m_caption(caption), m_message(message), m_style(style) {}

 protected:
  int OnInvoked(wxMessageDialog* dialog) const override;
  wxString GetDefaultDescription() const override;

 private:
  wxString m_caption;
  wxString m_message;
  long m_style;
};

// Expects a dialog of type T and lets `act` play the operator: `act` gets
// the dialog (constructed, but neither shown nor initialised by the hook)
// and returns what ShowModal should return. OperateDialog below does what
// showing and pressing OK would.
template <class T>
class ExpectDialog : public wxExpectModalBase<T, ExpectDialog<T>> {
 public:
  explicit ExpectDialog(std::function<int(T*)> act) : m_act(std::move(act)) {}

 protected:
  int OnInvoked(T* dialog) const override { return m_act(dialog); }

 private:
  std::function<int(T*)> m_act;
};

// Shows nothing, but runs what showing the dialog and then pressing OK do:
// the initial transfer, `edit` (set controls as an operator would), then
// validation and the final transfer. wxID_OK when both succeed, otherwise
// the dialog would stay open and the result is wxID_NONE.
int OperateDialog(wxDialog* dialog, const std::function<void()>& edit);

// Runs the initial transfer and `edit`, then answers Cancel.
int CancelDialog(wxDialog* dialog, const std::function<void()>& edit);

// Controls as an operator sets them: the change and the event it raises.
void TypeInto(wxWindow* textCtrl, const wxString& text);  // replaces the text
void Choose(wxWindow* comboBox, int index);               // selects an entry
void Click(wxWindow* checkBox);                           // toggles the box

// Runs the event loop until `done` holds or the deadline passes.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// The same, one pass of the event loop at a time: the events queued so far,
// then whatever the loop has ready (timers, input, painting). `done` is asked
// after every pass, so it sees each state the operator could see.
bool RunPassByPass(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace tesk::test
