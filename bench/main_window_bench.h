// For the benchmarks that drive the program's main window: the program's own resources on
// the headless screen, in a process of the benchmark's own, and the query library let go
// of at the end.
#pragma once

#include <cstdlib>

#include "tests/e2e/scenario_dialog.h"
#include "tests/support/test_environment.h"

namespace bench {

inline void StartProgramOnHeadlessScreen() {
  testsupport::IsolateTestEnvironment();
  setenv("CHECKPASS_BACKEND", "headless", 1);
  platform::headless::Use();
  scenario::LoadProgramResources();
}

inline void ReleaseQueryLibrary(scenario::ScenarioDlg& dialog) {
  delete static_cast<ICloudScanEx*>(dialog.Binding().QueryObject());
  if (dialog.Binding().LibraryHandle()) dialog.Binding().UnloadAndDelete();
}

}  // namespace bench
