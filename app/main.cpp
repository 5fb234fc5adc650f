// The program's entry: core dumps are turned off; --version and --help print and exit;
// otherwise initialise the module, run the main window. Exit codes: 0 after the window
// closed and for a second copy that handed over to the running one; 1 when the window could
// not be made (no display), when another copy runs whose window this display does not show,
// and when the one-copy lock cannot be made in CHECKPASS_LOCK_DIR; -1 (255) when the module
// cannot start. There is no COM here, so no apartment is set up or torn down, and no rich
// edit library is loaded: the framework draws rich text itself.
#include <cstdio>

#include "core_dumps.h"
#include "information_options.h"
#include "main_module.h"
#include "query_worker.h"
#include "run_main_dialog.h"
#include "settings_file.h"

namespace {

constexpr int kExitWindowNotMade = 1;

}  // namespace

int main(int argc, char** argv) {
  DisableCoreDumps();
  if (std::optional<int> code = RunInformationOption(argc, argv)) return *code;
  // Before any thread starts: every layer reads the variables the files fill in.
  ApplyProgramSettings();
  CMainModule module;
  if (FAILED(module.Init())) return -1;
  const int run = RunMainDialog(module);
  if (run == kRunRefused) return kExitWindowNotMade;
  if (run == kRunWithoutWindow) {
    std::fprintf(stderr, "checkpass: the window cannot be made\n");
    return kExitWindowNotMade;
  }
  // A window closed during a query leaves its thread waiting on the network: the process
  // ends now rather than after the query's time limit.
  QueryWorker::EndProcessIfThreadsRun(0);
  return 0;
}
