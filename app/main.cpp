// The program's entry: initialise the module, run the main window, exit 0 (-1 when the
// module cannot start). The thread apartment set-up and tear-down of the desktop this
// program came from have no counterpart here and are left out, as is the system rich
// edit library: the framework draws rich text itself.
#include "main_module.h"
#include "run_main_dialog.h"

int main() {
  CMainModule module;
  if (FAILED(module.Init())) return -1;
  RunMainDialog(module);
  return 0;
}
