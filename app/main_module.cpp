#include "main_module.h"

namespace {

// Far beyond what any file system makes of a path.
constexpr std::size_t kLongestPath = 1 << 16;

bool IsSeparator(char16_t c) {
  return c == u'/' || c == u'\\';
}

}  // namespace

HRESULT CMainModule::Init() {
  const HRESULT status = CAppModule::Init(nullptr, nullptr);
  if (FAILED(status)) return status;
  // The path as long as the system allows: a buffer that was filled to its end is too short.
  std::u16string path(MAX_PATH, u'\0');
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
             path.size() &&
         path.size() < kLongestPath)
    path.resize(path.size() * 2);
  if (length == 0 || length >= path.size()) {
    executable_path_.clear();
    return E_FAIL;
  }
  executable_path_.assign(path.data(), length);
  executable_folder_ = FolderOf(executable_path_);
  return status;
}

CMainNavigator* CMainModule::ResolveChild(const std::u16string&) {
  return current_navigator_;
}

std::u16string CMainModule::FolderOf(const std::u16string& path) {
  size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

std::u16string CMainModule::WithoutTrailingSeparators(const std::u16string& folder) {
  size_t end = folder.size();
  while (end > 0 && IsSeparator(folder[end - 1])) --end;
  return folder.substr(0, end);
}

std::u16string CMainModule::DllFolderOf(const std::u16string& folder) {
  return WithoutTrailingSeparators(folder) + u"/module/";
}
