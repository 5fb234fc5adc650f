// The fixture of the main window's end-to-end tests: the program's resources, a loopback
// query service the window is pointed at, and what a test frees at its end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "query_worker.h"
#include "verdict_text.h"
#include "scenario_dialog.h"
#include "tests/support/loopback_http_server.h"

namespace scenario {

inline constexpr const char16_t* kDigestOfAbc = u"900150983CD24FB0D6963F7D28E17F72";

class MainWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { scenario::LoadProgramResources(); }
  static const CheckMessages& Messages() { return scenario::ProgramMessages(); }
  void SetUp() override { setenv("CHECKPASS_SERVER", server_.address().c_str(), 1); }
  // The green verdict as it names the loopback service.
  std::u16string NotLeakedMessage() const {
    const std::string address = server_.address();
    return FillMessage(Messages().notLeaked, std::u16string(address.begin(), address.end()));
  }

  // Frees what the program leaves to the process's end: the query object, once no query
  // thread uses it, and, after a system close, the loaded library and its file.
  static void Release(ScenarioDlg& dialog, bool object_alive) {
    ASSERT_TRUE(QueryWorker::WaitForThreads(std::chrono::seconds(10)));
    if (object_alive) delete static_cast<ICloudScanEx*>(dialog.Binding().QueryObject());
    if (dialog.Binding().LibraryHandle()) dialog.Binding().UnloadAndDelete();
  }
  static void DeleteQueryObject(ScenarioDlg& dialog) {
    delete static_cast<ICloudScanEx*>(dialog.Binding().QueryObject());
  }

  testsupport::LoopbackHttpServer server_{testsupport::Respond(200, kTrustYes)};
  BkWinManager manager_;
};

}  // namespace scenario
