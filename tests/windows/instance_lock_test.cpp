// SPDX-License-Identifier: MIT

// The single-instance lock on Windows: the toolkit's default, a named
// mutex of the logon session, whatever the environment names (a runtime
// folder means nothing there), which refuses a second copy while the first
// holds it and is gone with it, leaving nothing for a later start to trip
// over, and what the operator is told when it cannot be taken. Linux's
// cases are about the lock file's folder (instance_lock_test).
#include "app/instance_lock.h"

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace tesk {
namespace {

TEST(InstanceLockDirectory, IsTheToolkitsDefaultWhateverTheEnvironmentSays) {
  const char* const values[] = {nullptr, "", "/run/user/1000",
                                "C:\\Users\\op\\AppData\\Local\\Temp"};
  for (const char* value : values) {
    SCOPED_TRACE(value ? value : "(unset)");
    EXPECT_TRUE(InstanceLockDirectory(value).empty());
    ASSERT_EQ(::_putenv_s("XDG_RUNTIME_DIR", value ? value : ""), 0);
    EXPECT_TRUE(InstanceLockDirectory().empty());
  }
  ASSERT_EQ(::_putenv_s("XDG_RUNTIME_DIR", ""), 0);
}

// What the operator is told when the mutex cannot be taken names the mutex,
// not a file in the home folder that the checker never makes.
TEST(InstanceCheckOffMessage, NamesTheLogonsLockAndNoFile) {
  const wxString lock = InstanceLockPath(InstanceLockDirectory(), "Tesk");
  EXPECT_EQ(lock, "Tesk");
  EXPECT_EQ(InstanceCheckOffMessage(lock).utf8_string(),
            "The check that stops a second copy of Tesk is off: the lock \"Tesk\" of this logon "
            "could not be taken.\n\nTesk works as usual, but it cannot stop a second copy from "
            "being started in this logon.");
}

// The checker as the program makes it: a second refused while the first
// lives, and a start after both have gone not refused.
TEST(InstanceLock, ASecondCopyIsRefusedWhileTheFirstHoldsTheLock) {
  wxInitializer toolkit;
  ASSERT_TRUE(toolkit.IsOk());
  const wxString name = wxString::Format("Tesk-test-%lu", wxGetProcessId());
  auto first = std::make_unique<wxSingleInstanceChecker>();
  ASSERT_TRUE(first->Create(name, InstanceLockDirectory()));
  EXPECT_FALSE(first->IsAnotherRunning());
  {
    wxSingleInstanceChecker second;
    ASSERT_TRUE(second.Create(name, InstanceLockDirectory()));
    EXPECT_TRUE(second.IsAnotherRunning());
  }
  first.reset();
  wxSingleInstanceChecker later;
  ASSERT_TRUE(later.Create(name, InstanceLockDirectory()));
  EXPECT_FALSE(later.IsAnotherRunning()) << "the lock outlived the copy that held it";
}

}  // namespace
}  // namespace tesk
