#include "run_main_dialog.h"

#include <cstdio>
#include <cstdlib>

#include <skinui/bk_font_pool.h>
#include <skinui/bk_style.h>
#include <skinui/bk_skins.h>

#include "main_dlg.h"
#include "program_strings.h"

namespace {

constexpr UINT kCopyDataMessage = 0x49;
constexpr UINT kDropFilesMessage = 0x233;
constexpr DWORD kMessageFilterAdd = 1;

using ChangeWindowMessageFilterFunction = BOOL(WINAPI*)(UINT, DWORD);

// Brings the running instance's window to the front, restoring it when minimised; false
// when this display shows no such window. Its title is in the language that instance runs
// in, which may not be this one's.
bool ActivateRunningInstance() {
  HWND window = nullptr;
  for (const std::u16string& title : MainWindowTitles()) {
    window = FindWindowW(nullptr, title.c_str());
    if (window) break;
  }
  if (!window) return false;
  if (IsIconic(window)) ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  return true;
}

// Lets copy-data and dropped files through from less trusted processes where the system
// filters messages; elsewhere nothing is done.
void OpenMessageFilter() {
  HMODULE user = GetModuleHandleW(u"user32.dll");
  if (!user) return;
  FARPROC entry = GetProcAddress(user, "ChangeWindowMessageFilter");
  if (!entry) return;
  auto change =
      reinterpret_cast<ChangeWindowMessageFilterFunction>(reinterpret_cast<void (*)()>(entry));
  change(kCopyDataMessage, kMessageFilterAdd);
  change(kDropFilesMessage, kMessageFilterAdd);
}

}  // namespace

int RunMainDialog(CMainModule& module) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
  const char* lock_folder = std::getenv("CHECKPASS_LOCK_DIR");
  if (!mutex && lock_folder && *lock_folder) {
    std::fprintf(stderr, "checkpass: CHECKPASS_LOCK_DIR names no private folder of this user: %s\n",
                 lock_folder);
    return kRunRefused;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    const bool shown = ActivateRunningInstance();
    if (mutex) CloseHandle(mutex);
    if (shown) return 1;
    std::fputs(
        "checkpass: another copy is running, and this display does not show its window; "
        "close it first\n",
        stderr);
    return kRunRefused;
  }

  BkFontPool::ResetDefaultFont();
  BkSkinPool::Load();
  BkStylePool::Load();
  LoadProgramStrings(MessagesLanguageFromEnvironment());

  OpenMessageFilter();

  std::u16string& folder = module.ExecutableFolder();
  folder = CMainModule::WithoutTrailingSeparators(folder);
  SetDllDirectoryW(CMainModule::DllFolderOf(folder).c_str());

  int result = 0;
  {
    CMainDlg dialog;
    module.SetCurrentNavigator(&dialog);
    result = dialog.DoModal();
    module.SetCurrentNavigator(nullptr);
    if (mutex) CloseHandle(mutex);
  }
  return result;
}
