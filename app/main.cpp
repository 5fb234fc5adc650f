// The program's entry: initialise the module, run the main window. Exit codes: 0 after the
// window closed and for a second copy that handed over to the running one; 1 when the
// window could not be made (no display); -1 (255) when the module cannot start. There is no
// COM here, so no apartment is set up or torn down, and no rich edit library is loaded: the
// framework draws rich text itself.
#include <cstdio>

#include "main_module.h"
#include "run_main_dialog.h"

namespace {

constexpr int kExitWindowNotMade = 1;

}  // namespace

int main() {
  CMainModule module;
  if (FAILED(module.Init())) return -1;
  if (RunMainDialog(module) == kRunWithoutWindow) {
    std::fprintf(stderr, "checkpass: the window cannot be made\n");
    return kExitWindowNotMade;
  }
  return 0;
}
