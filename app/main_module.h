// The program's module object: the executable's path and folder, the framework's window
// manager and the navigator of the running main window.
#pragma once

#include <string>

#include <skinui/bk_win_manager.h>
#include <win32/atl.h>
#include <win32/atl_module.h>

#include "main_navigator.h"

class CMainModule : public WTL::CAppModule, public CMainNavigator {
 public:
  // Initialises the module and records the executable's path and folder; negative on
  // failure (E_FAIL when the executable's path cannot be read).
  HRESULT Init();

  CMainNavigator* ResolveChild(const std::u16string& name) override;

  // The folder up to and including the path's last separator ('/' or '\\').
  static std::u16string FolderOf(const std::u16string& path);
  // The folder without its trailing separators.
  static std::u16string WithoutTrailingSeparators(const std::u16string& folder);
  // The folder without trailing separators, followed by "/module/".
  static std::u16string DllFolderOf(const std::u16string& folder);

  const std::u16string& ExecutablePath() const { return executable_path_; }
  std::u16string& ExecutableFolder() { return executable_folder_; }
  CMainNavigator* CurrentNavigator() const { return current_navigator_; }
  void SetCurrentNavigator(CMainNavigator* navigator) { current_navigator_ = navigator; }
  CUrlNavigator& UrlNavigator() { return url_navigator_; }
  BkWinManager& WinManager() { return win_manager_; }

 private:
  CMainNavigator* current_navigator_ = nullptr;
  std::u16string executable_path_;
  std::u16string executable_folder_;
  CUrlNavigator url_navigator_;
  BkWinManager win_manager_;
};
