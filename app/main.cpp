// The program's entry: initialise the module, run the main window, exit 0 (-1 when the
// module cannot start). There is no COM here, so no apartment is set up or torn down, and
// no rich edit library is loaded: the framework draws rich text itself.
#include "main_module.h"
#include "query_worker.h"
#include "run_main_dialog.h"

int main() {
  CMainModule module;
  if (FAILED(module.Init())) return -1;
  RunMainDialog(module);
  // A window closed during a query leaves its thread waiting on the network: the process
  // ends now rather than after the query's time limit.
  QueryWorker::EndProcessIfThreadsRun(0);
  return 0;
}
