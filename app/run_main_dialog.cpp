#include "run_main_dialog.h"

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

// Brings the running instance's window to the front, restoring it when minimised. Its
// title is in the language that instance runs in, which may not be this one's.
void ActivateRunningInstance() {
  HWND window = nullptr;
  for (const std::u16string& title : MainWindowTitles()) {
    window = FindWindowW(nullptr, title.c_str());
    if (window) break;
  }
  if (!window) return;
  if (IsIconic(window)) ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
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
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    ActivateRunningInstance();
    if (mutex) CloseHandle(mutex);
    return 1;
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
