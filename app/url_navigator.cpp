#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <win32/windows.h>

#include "main_navigator.h"

extern char** environ;

namespace {

std::string ToUtf8(const std::u16string& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(),
                        size, nullptr, nullptr);
  return bytes;
}

}  // namespace

CMainNavigator* CUrlNavigator::ResolveChild(const std::u16string& name) {
  std::string target = ToUtf8(name);
  // The name is one argument of the opener; it never passes through a shell.
  char program[] = "xdg-open";
  char* arguments[] = {program, target.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
  }
  return nullptr;
}
