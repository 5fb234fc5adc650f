// The program's entry: --version and --help print and exit; otherwise initialise the
// module, run the main window, exit 0 (-1 when the module cannot start). There is no COM
// here, so no apartment is set up or torn down, and no rich edit library is loaded: the
// framework draws rich text itself.
#include "information_options.h"
#include "main_module.h"
#include "query_worker.h"
#include "run_main_dialog.h"

int main(int argc, char** argv) {
  if (std::optional<int> code = RunInformationOption(argc, argv)) return *code;
  CMainModule module;
  if (FAILED(module.Init())) return -1;
  RunMainDialog(module);
  // A window closed during a query leaves its thread waiting on the network: the process
  // ends now rather than after the query's time limit.
  QueryWorker::EndProcessIfThreadsRun(0);
  return 0;
}
