// The whole check against the real query library carried as resource "DLL" 444: bound as
// the program binds it, driven through the controller, answered by a loopback service.
#include <string>

#include <gtest/gtest.h>

#include "check_controller.h"
#include "client_identity.h"
#include "query_library_binding.h"
#include "test_messages.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/test_environment.h"
#include "tests/support/wide_text.h"

namespace {

using testsupport::LoopbackHttpServer;
using testsupport::Respond;

// Only the password form's texts and messages matter here.
class PlainForm final : public ICheckView {
 public:
  std::u16string GetElementText(UINT id) override {
    return id == kElementPasswordBox ? password : id == kElementDigestBox ? digest : u"";
  }
  void SetElementText(UINT id, const std::u16string& text) override {
    if (id == kElementDigestBox) digest = text;
  }
  void ShowRichMessage(const std::u16string& markup) override { message = markup; }
  bool IsElementChecked(UINT) override { return false; }
  void FocusEditBox(UINT) override {}
  void SetEditSelection(UINT, int, int) override {}
  void ScrollEditCaret(UINT) override {}
  void SetEditPasswordChar(UINT, WCHAR) override {}
  bool WasEnterPressed(UINT) override { return false; }
  void ForgetEditUndo(UINT) override {}
  void SetElementEnabled(UINT, bool) override {}

  std::u16string password, digest, message;
};

// Makes the query's calls on the spot and hands the verdict straight back.
class CallingRunner final : public IQueryRunner {
 public:
  // Works synchronously: OnQueryFinished is entered before StartQuery returns, still inside the
  // controller's RunQuery. The tests can therefore read the message right after RunQuery, without
  // waiting.
  bool StartQuery(QueryCall call) override {
    controller->OnQueryFinished(CallQueryObject(call));
    return true;
  }
  // Set after construction, because the controller's constructor already takes the runner. It must
  // point to the controller before a query starts, as StartQuery does not check it.
  CCheckController* controller = nullptr;
};

using testsupport::Wide;

class RealLibraryTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the environment is isolated before any
  // binding writes its file.
  static void SetUpTestSuite() { testsupport::IsolateTestEnvironment(); }
};

// The program leaves the query object to the library; the test destroys it through its
// virtual destructor before the library goes, so that the leak checker sees nothing.
void Close(QueryLibraryBinding& binding) {
  // The destructor's code lies in the loaded library, so it has to run while the library is still
  // mapped.
  delete static_cast<ICloudScanEx*>(binding.QueryObject());
  binding.UnloadAndDelete();
}

TEST_F(RealLibraryTest, VerdictsOfTheServiceReachTheMessageArea) {
  struct Case {
    std::string body;
    const std::u16string& message;
  };
  const Case cases[] = {
      {R"({"data":{"info":[{"report":{"trust":"no"}}]}})", kTestMessages.leaked},
      {R"({"data":{"info":[{"report":{"trust":"yes"}}]}})", kTestMessages.notLeaked},
      {"", kTestMessages.networkError},
  };
  QueryLibraryBinding binding;
  binding.Bind();
  ASSERT_NE(binding.QueryObject(), nullptr);
  // The library's object comes through the details interface: the same object.
  EXPECT_EQ(static_cast<ICloudScan*>(binding.QueryDetailsObject()), binding.QueryObject());
  const std::u16string identity = GetClientIdentity();
  for (const Case& c : cases) {
    LoopbackHttpServer server(Respond(200, c.body));
    const std::u16string address = Wide(server.address());
    PlainForm form;
    CallingRunner runner;
    CCheckController controller(form, runner, binding.QueryObject(), identity, address,
                                kTestMessages);
    runner.controller = &controller;
    form.password = u"secret";
    controller.RunQuery();
    EXPECT_EQ(form.message, c.message) << c.body;

    std::vector<testsupport::RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/cloud2");
    const std::string& body = requests[0].body;
    EXPECT_NE(body.find(R"("md5":"5ebe2294ecd0e0f08eab7690d2a6ee69")"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("pid":"checkpass")"), std::string::npos) << body;
    EXPECT_NE(body.find("\"uid\":\"" + std::string(identity.begin(), identity.end()) + "\""),
              std::string::npos)
        << body;
    EXPECT_EQ(body.find("secret"), std::string::npos) << "the password itself was sent";
  }
  Close(binding);
}

TEST_F(RealLibraryTest, AServiceThatIsNotThereGivesTheNetworkError) {
  QueryLibraryBinding binding;
  binding.Bind();
  ASSERT_NE(binding.QueryObject(), nullptr);
  const std::u16string identity = u"01234567-89ab-4cde";
  // The port has no listener, so the query fails at the connection and no response body is
  // involved. This reaches the network error by another way than the empty body above.
  const std::u16string address =
      Wide("127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()));
  PlainForm form;
  CallingRunner runner;
  CCheckController controller(form, runner, binding.QueryObject(), identity, address,
                              kTestMessages);
  runner.controller = &controller;
  // The password must be filled in before RunQuery, since the form would otherwise hand over an
  // empty text.
  form.password = u"secret";
  controller.RunQuery();
  EXPECT_EQ(form.message, kTestMessages.networkError);
  Close(binding);
}

}  // namespace
