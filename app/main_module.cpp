/*
 * Starts the module and derives folders from the executable's path: Init stores the path and its
 * folder, and RunMainDialog later passes that folder through WithoutTrailingSeparators and
 * DllFolderOf.
 */
#include "main_module.h"

#include "program_file.h"

namespace {

bool IsSeparator(char16_t c) {
  return c == u'/' || c == u'\\';
}

}  // namespace

HRESULT CMainModule::Init() {
  const HRESULT status = CAppModule::Init(nullptr, nullptr);
  if (FAILED(status)) return status;
  const std::optional<std::u16string> path = ProgramFilePath();
  if (!path) {
    executablePath_.clear();
    return E_FAIL;
  }
  executablePath_ = *path;
  executableFolder_ = FolderOf(executablePath_);
  return status;
}

CMainNavigator* CMainModule::ResolveChild(const std::u16string&) {
  return currentNavigator_;
}

std::u16string CMainModule::FolderOf(const std::u16string& path) {
  // Stops just after the last separator: "/opt/app/run" gives "/opt/app/", and a path without any
  // separator gives an empty string.
  size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

std::u16string CMainModule::WithoutTrailingSeparators(const std::u16string& folder) {
  // A folder of separators alone, such as "/", becomes empty.
  size_t end = folder.size();
  while (end > 0 && IsSeparator(folder[end - 1])) --end;
  return folder.substr(0, end);
}

std::u16string CMainModule::DllFolderOf(const std::u16string& folder) {
  return WithoutTrailingSeparators(folder) + u"/module/";
}
