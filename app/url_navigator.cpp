#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <skinui/bk_values.h>

#include "main_navigator.h"

extern char** environ;

CMainNavigator* CUrlNavigator::ResolveChild(const std::u16string& name) {
  std::string target = BkUtf16ToUtf8(name);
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
