#include "program_file.h"

#include <cstddef>

#include <win32/windows.h>

namespace {

// Far beyond what any file system makes of a path.
constexpr std::size_t kLongestPath = 1 << 16;

}  // namespace

std::optional<std::u16string> ProgramFilePath() {
  // A buffer that was filled to its end is too short: grow it and ask again.
  std::u16string path(MAX_PATH, u'\0');
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
             path.size() &&
         path.size() < kLongestPath)
    path.resize(path.size() * 2);
  if (length == 0 || length >= path.size()) return std::nullopt;
  path.resize(length);
  return path;
}
