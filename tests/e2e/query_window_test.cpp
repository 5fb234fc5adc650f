// The main window while a query waits on the network: the query runs off the window's
// thread, so the window keeps painting and taking keys, starts no second query, keeps a late
// verdict off a password that has changed, and closes at once. Against the loopback service
// holding its answer until the test lets it go, or never answering.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "password_digest.h"
#include "query_worker.h"
#include "scenario_dialog.h"
#include "tests/support/loopback_http_server.h"

namespace {

using namespace std::chrono_literals;
using scenario::FilePath;
using scenario::kTrustNo;
using scenario::kTrustYes;
using scenario::ScenarioDlg;
using scenario::WordsOf;
using testsupport::LoopbackHttpServer;
using testsupport::Respond;
using testsupport::ScriptedResponse;
namespace headless = platform::headless;

// The running query's message, as the Chinese string table has it.
constexpr const char16_t* kQueryRunning = u"正在查询…";

ScriptedResponse Held(const char* body) {
  ScriptedResponse response = Respond(200, body);
  response.hold_answer = true;
  return response;
}

ScriptedResponse Stalled() {
  ScriptedResponse response;
  response.never_answer = true;
  return response;
}

bool SameRegion(const headless::Picture& a, const headless::Picture& b, const RECT& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

std::u16string TextOf(HWND edit) {
  WCHAR buffer[512] = {};
  ::GetWindowTextW(edit, buffer, 512);
  return buffer;
}

std::pair<DWORD, DWORD> SelectionOf(HWND edit) {
  DWORD start = 0, end = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

class QueryWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { scenario::LoadProgramResources(); }
  static const CheckMessages& Messages() { return scenario::ProgramMessages(); }

  void Serve(ScriptedResponse response) {
    server_ = std::make_unique<LoopbackHttpServer>(std::move(response));
    setenv("CHECKPASS_SERVER", server_->address().c_str(), 1);
  }
  // Stops the service, which lets a stalled query thread go, waits for the thread and
  // frees what the program leaves to the process's end.
  void Finish(ScenarioDlg& dialog) {
    server_.reset();
    ASSERT_TRUE(QueryWorker::WaitForThreads(10s));
    delete static_cast<ICloudScanEx*>(query_object_);
    query_object_ = nullptr;
    if (dialog.Binding().LibraryHandle()) dialog.Binding().UnloadAndDelete();
  }
  // Types a password into the password box, presses Enter and waits until the service has
  // the query.
  void StartQuery(ScenarioDlg& self, const std::string& password) {
    self.ClickElement(kElementPasswordBox);
    self.Type(password);
    // Bound by the first letter typed.
    query_object_ = self.Binding().QueryObject();
    headless::KeyPress(VK_RETURN);
    ASSERT_TRUE(ScenarioDlg::PumpUntil([&] { return server_->connection_count() >= 1; }));
    ScenarioDlg::Pump();
  }

  std::unique_ptr<LoopbackHttpServer> server_;
  ICloudScan* query_object_ = nullptr;  // the close button forgets it
  BkWinManager manager_;
};

TEST_F(QueryWindow, ARunningQueryShowsItselfAndTheWindowKeepsPainting) {
  Serve(Held(kTrustNo));
  ScenarioDlg dialog;
  bool running = false, button_disabled = false, enabled_after = false;
  int paints = 0;
  RECT presented{};
  std::string message_during, message_after;
  headless::Picture before, during, after;
  RECT button{}, message_area{};
  dialog.scenario = [&](ScenarioDlg& self) {
    button = self.View().FindElement(kElementQueryButton)->GetRect();
    message_area = self.View().FindElement(kElementMessageArea)->GetRect();
    self.ClickElement(kElementPasswordBox);
    self.Type("abc");
    headless::ReadPixels(self.m_hWnd, &before);
    StartQuery(self, "");
    running = self.QueryRunning();
    button_disabled = (self.View().FindElement(kElementQueryButton)->GetState() & ELEM_DISABLED);
    message_during = self.Message();
    // The desktop asks for the whole window again, as when it is uncovered.
    headless::TakePresentedBounds(self.m_hWnd);
    ::InvalidateRect(self.View().m_hWnd, nullptr, TRUE);
    paints = ScenarioDlg::Pump();
    presented = headless::TakePresentedBounds(self.m_hWnd);
    headless::ReadPixels(self.m_hWnd, &during);

    server_->ReleaseHeldAnswer();
    EXPECT_TRUE(self.WaitForQuery());
    ScenarioDlg::Pump();
    message_after = self.Message();
    enabled_after = !(self.View().FindElement(kElementQueryButton)->GetState() & ELEM_DISABLED);
    headless::ReadPixels(self.m_hWnd, &after);
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_TRUE(running);
  EXPECT_TRUE(button_disabled);
  EXPECT_NE(message_during.find(scenario::Utf8(kQueryRunning)), std::string::npos)
      << message_during;
  EXPECT_GT(paints, 0);
  EXPECT_EQ(presented.right - presented.left, 320);
  EXPECT_EQ(presented.bottom - presented.top, 200);
  // The greyed button and the running message are on the screen, and go again.
  EXPECT_FALSE(SameRegion(before, during, button));
  EXPECT_FALSE(SameRegion(before, during, message_area));
  EXPECT_TRUE(SameRegion(before, after, button));
  EXPECT_TRUE(enabled_after);
  EXPECT_NE(message_after.find(WordsOf(Messages().leaked)), std::string::npos) << message_after;
  Finish(dialog);
}

// Keys typed while the query runs go into the password as typed; the verdict that comes
// after is shown, and the password's first hundred characters selected, only when the box
// still holds the text that was queried.
TEST_F(QueryWindow, KeysTypedDuringAQueryStayAndALateVerdictIsDroppedForNewText) {
  struct Case {
    std::string typed_during;
    std::u16string password;
    bool verdict_shown;
  };
  const Case cases[] = {
      {"", u"abc", true},
      {"d", u"abcd", false},
      {"de", u"abcde", false},
  };
  for (const Case& c : cases) {
    Serve(Held(kTrustNo));
    ScenarioDlg dialog;
    std::u16string password_during, password_after, digest_after;
    std::pair<DWORD, DWORD> selection{};
    std::string message;
    dialog.scenario = [&](ScenarioDlg& self) {
      HWND edit = self.EditOf(kElementPasswordBox);
      StartQuery(self, "abc");
      self.Type(c.typed_during);
      password_during = TextOf(edit);
      server_->ReleaseHeldAnswer();
      EXPECT_TRUE(self.WaitForQuery());
      password_after = TextOf(edit);
      digest_after = self.GetElementText(kElementDigestBox);
      selection = SelectionOf(edit);
      message = self.Message();
      self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    EXPECT_EQ(dialog.DoModal(), 2);
    const std::string typed = "typed during the query: '" + c.typed_during + "'";
    EXPECT_EQ(password_during, c.password) << typed;
    EXPECT_EQ(password_after, c.password) << typed;
    EXPECT_EQ(digest_after, DigestText(PasswordDigestBytes(c.password))) << typed;
    const auto length = static_cast<DWORD>(c.password.size());
    if (c.verdict_shown) {
      EXPECT_NE(message.find(WordsOf(Messages().leaked)), std::string::npos) << typed << message;
      EXPECT_EQ(selection, std::make_pair(DWORD{0}, length)) << typed;
    } else {
      EXPECT_NE(message.find(WordsOf(Messages().about)), std::string::npos) << typed << message;
      EXPECT_EQ(selection, std::make_pair(length, length)) << typed;
    }
    Finish(dialog);
  }
}

TEST_F(QueryWindow, NoSecondQueryStartsWhileOneRuns) {
  Serve(Held(kTrustNo));
  ScenarioDlg dialog;
  std::string message;
  dialog.scenario = [&](ScenarioDlg& self) {
    StartQuery(self, "abc");
    // Enter again in the password box, the (disabled) query button, the dialog's close
    // message (which asks for a query) and Enter in the digest box.
    headless::KeyPress(VK_RETURN);
    ScenarioDlg::Pump();
    self.ClickElement(kElementQueryButton);
    self.SendMessage(WM_CLOSE);
    self.ClickElement(kElementDigestBox);
    headless::KeyPress(VK_RETURN);
    ScenarioDlg::Pump();
    EXPECT_TRUE(self.QueryRunning());

    // The service answers whatever comes next at once: a second query started above would
    // reach it before the one below, which fences the count.
    server_->SetResponse(Respond(200, kTrustYes));
    server_->ReleaseHeldAnswer();
    EXPECT_TRUE(self.WaitForQuery());
    message = self.Message();
    self.ClickElement(kElementQueryButton);
    EXPECT_TRUE(self.WaitForQuery());
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_NE(message.find(WordsOf(Messages().leaked)), std::string::npos) << message;
  EXPECT_EQ(server_->connection_count(), 2u);
  EXPECT_EQ(server_->requests().size(), 2u);
  Finish(dialog);
}

// A range answer with the password's count: the window asks for the kind the setting names
// with that kind's hash, keeps the MD5 in the digest box, and says how often the password
// was seen, as the details interface gives it.
TEST_F(QueryWindow, ALeakedRangeAnswerSaysHowOftenThePasswordWasSeen) {
  server_ =
      std::make_unique<LoopbackHttpServer>(Respond(200,
                                                   "0000000000000000000000000000000000A:0\r\n"
                                                   "1E4C9B93F3F0682250B6CF8331B7EE68FD8:37359"));
  setenv("CHECKPASS_SERVER", ("http://" + server_->address()).c_str(), 1);
  setenv("CHECKPASS_QUERY", "range", 1);
  setenv("CHECKPASS_RANGE_MODE", "sha1", 1);
  ScenarioDlg dialog;
  std::string message;
  std::u16string digest;
  dialog.scenario = [&](ScenarioDlg& self) {
    StartQuery(self, "password");
    EXPECT_TRUE(self.WaitForQuery());
    ScenarioDlg::Pump();
    message = self.Message();
    digest = self.GetElementText(kElementDigestBox);
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(dialog.DoModal(), 2);
  unsetenv("CHECKPASS_RANGE_MODE");
  unsetenv("CHECKPASS_QUERY");
  EXPECT_NE(message.find(WordsOf(LeakedMessageWithCount(Messages(), 37359))), std::string::npos)
      << message;
  EXPECT_NE(message.find("37,359"), std::string::npos) << message;
  EXPECT_EQ(digest, u"5F4DCC3B5AA765D61D8327DEB882CF99");
  ASSERT_EQ(server_->requests().size(), 1u);
  EXPECT_EQ(server_->requests()[0].target, "/range/5BAA6?mode=sha1");
  Finish(dialog);
}

// Both ways of closing return from the modal loop at once while the query thread still
// waits on a service that never answers; the close button's unload and deletion of the
// library happen under that thread, whose own reference keeps the library loaded.
TEST_F(QueryWindow, ClosingDuringAStalledQueryEndsTheLoopAtOnce) {
  struct Case {
    const char* how;
    bool close_button;
  };
  const Case cases[] = {{"the close button", true}, {"the desktop's close", false}};
  for (const Case& c : cases) {
    Serve(Stalled());
    ScenarioDlg dialog;
    std::chrono::steady_clock::time_point asked;
    dialog.scenario = [&](ScenarioDlg& self) {
      StartQuery(self, "abc");
      asked = std::chrono::steady_clock::now();
      if (c.close_button) {
        self.ClickElement(kElementCloseButton);
      } else {
        headless::RequestClose(self.m_hWnd);
        ScenarioDlg::Pump();
      }
    };
    EXPECT_EQ(dialog.DoModal(), 2);
    const auto took = std::chrono::steady_clock::now() - asked;
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    std::printf("[  close   ] %s during a stalled query: the loop ended after %.1f ms\n", c.how,
                ms);
    EXPECT_LT(took, 2s) << c.how;
    EXPECT_TRUE(QueryWorker::ThreadsRunning()) << c.how << ": the close waited for the query";

    const std::filesystem::path library = FilePath(dialog.Binding().LibraryPath());
    const bool loaded = ::GetModuleHandleW(dialog.Binding().LibraryPath().c_str()) != nullptr;
    EXPECT_TRUE(loaded) << c.how << ": the library went from under the query thread";
    EXPECT_EQ(std::filesystem::exists(library), !c.close_button) << c.how;
    EXPECT_EQ(dialog.Binding().LibraryHandle() == nullptr, c.close_button) << c.how;
    Finish(dialog);
    if (c.close_button) {
      EXPECT_EQ(::GetModuleHandleW(dialog.Binding().LibraryPath().c_str()), nullptr)
          << "the query thread kept its reference";
    }
  }
}

}  // namespace
