// One run of the program's window: the single-instance rule, the framework's resources,
// the process settings and the modal run of the main dialog.
#pragma once

#include "main_module.h"

// The marker of a running instance. A second instance finds the running one's window by
// its title in any of the program's languages (MainWindowTitles).
inline constexpr const char16_t* kInstanceMutexName = u"qelmor_check_password_sem";

// The dialog's result code; 1 when another instance runs (its window is brought forward).
int RunMainDialog(CMainModule& module);
