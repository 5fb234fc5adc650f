// One run of the program's window: the single-instance rule, the framework's resources,
// the process settings and the modal run of the main dialog.
#pragma once

#include "main_module.h"

// The marker of a running instance. A second instance finds the running one's window by
// its title in any of the program's languages (MainWindowTitles).
inline constexpr const char16_t* kInstanceMutexName = u"qelmor_check_password_sem";

// What the modal run gives back when the window could not be made (no display, a broken
// layout): the dialog itself always ends with 2.
inline constexpr int kRunWithoutWindow = 0;

// Nothing was run, and stderr says why: the lock that keeps one copy running cannot be made
// (CHECKPASS_LOCK_DIR names no private folder of the user's), or another copy runs whose
// window this display does not show (it runs on another display, or this one has none).
inline constexpr int kRunRefused = -2;

// The dialog's result code; 1 when another instance runs and its window is brought forward,
// kRunWithoutWindow when the window could not be made, kRunRefused.
int RunMainDialog(CMainModule& module);
