// The program's window end to end on the headless screen: the real layout and resources,
// the real query library, a loopback query service, and injected keys and clicks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "main_window_fixture.h"

namespace {

using scenario::FilePath;
using scenario::kDigestOfAbc;
using scenario::kTrustNo;
using scenario::kTrustYes;
using scenario::MainWindow;
using scenario::ScenarioDlg;
using scenario::WordsOf;
using testsupport::LoopbackHttpServer;
using testsupport::Respond;
namespace headless = platform::headless;

TEST_F(MainWindow, OpensWithTheAboutMessageAndTheRoundedOutline) {
  ScenarioDlg dialog;
  RECT frame{};
  std::string message;
  bool library_written_at_open = true;
  bool library_written_once_typed = false;
  dialog.scenario = [&](ScenarioDlg& self) {
    self.GetWindowRect(&frame);
    message = self.Message();
    EXPECT_EQ(headless::StateOf(self.m_hWnd).title, u"Qelmor口令安全在线验证工具");
    EXPECT_EQ(self.ClientIdentity().size(), 18u);
    // The query library is written out and bound once a password is typed, not before.
    library_written_at_open = !self.Binding().LibraryPath().empty();
    EXPECT_EQ(self.Binding().QueryObject(), nullptr);
    self.ClickElement(kElementPasswordBox);
    self.Type("a");
    library_written_once_typed = std::filesystem::exists(FilePath(self.Binding().LibraryPath()));
    EXPECT_NE(self.Binding().QueryObject(), nullptr);
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_EQ(frame.right - frame.left, 320);
  EXPECT_EQ(frame.bottom - frame.top, 200);
  EXPECT_NE(message.find(WordsOf(Messages().about)), std::string::npos) << message;
  EXPECT_FALSE(library_written_at_open);
  EXPECT_TRUE(library_written_once_typed);
  EXPECT_TRUE(dialog.shaped_after_first_size);
  Release(dialog, true);
}

TEST_F(MainWindow, TypingShowsTheDigestAndTheQueryButtonShowsTheVerdict) {
  struct Case {
    const char* body;
    std::u16string message;
  };
  const Case cases[] = {
      {kTrustYes, NotLeakedMessage()},
      {kTrustNo, Messages().leaked},
      {"", Messages().unusableAnswer},
  };
  for (const Case& c : cases) {
    server_.SetResponse(Respond(200, c.body));
    ScenarioDlg dialog;
    std::u16string digest;
    std::string message;
    dialog.scenario = [&](ScenarioDlg& self) {
      self.ClickElement(kElementPasswordBox);
      self.Type("abc");
      digest = self.GetElementText(kElementDigestBox);
      self.ClickElement(kElementQueryButton);
      EXPECT_TRUE(self.WaitForQuery());
      message = self.Message();
      self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(digest, kDigestOfAbc);
    EXPECT_NE(message.find(WordsOf(c.message)), std::string::npos) << c.body << " " << message;
    Release(dialog, true);
  }
}

TEST_F(MainWindow, EnterInThePasswordBoxQueriesAndBlankPasswordIsMissing) {
  server_.SetResponse(Respond(200, kTrustNo));
  ScenarioDlg dialog;
  std::string after_enter, after_spaces;
  dialog.scenario = [&](ScenarioDlg& self) {
    self.ClickElement(kElementPasswordBox);
    self.Type("abc");
    headless::KeyPress(VK_RETURN);
    ScenarioDlg::Pump();
    EXPECT_TRUE(self.WaitForQuery());
    after_enter = self.Message();
    ::SetWindowTextW(self.EditOf(kElementPasswordBox), u"");
    self.ClickElement(kElementPasswordBox);
    self.Type("   ");
    self.ClickElement(kElementQueryButton);
    after_spaces = self.Message();
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_NE(after_enter.find(WordsOf(Messages().leaked)), std::string::npos) << after_enter;
  EXPECT_NE(after_spaces.find(WordsOf(Messages().passwordMissing)), std::string::npos)
      << after_spaces;
  EXPECT_EQ(server_.requests().size(), 1u);
  Release(dialog, true);
}

TEST_F(MainWindow, ShowPasswordCheckBoxTogglesTheMask) {
  ScenarioDlg dialog;
  LRESULT before = 0, shown = 0, hidden = 0;
  dialog.scenario = [&](ScenarioDlg& self) {
    HWND edit = self.EditOf(kElementPasswordBox);
    self.ClickElement(kElementPasswordBox);
    self.Type("abc");
    before = ::SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0);
    self.ClickElement(kElementShowPassword);
    shown = ::SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0);
    self.ClickElement(kElementShowPassword);
    hidden = ::SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0);
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_NE(before, 0);
  EXPECT_EQ(shown, 0);
  EXPECT_NE(hidden, 0);
  Release(dialog, true);
}

TEST_F(MainWindow, CloseButtonUnloadsAndDeletesTheLibrarySystemCloseKeepsIt) {
  std::filesystem::path after_button, after_system_close;
  {
    ScenarioDlg dialog;
    dialog.scenario = [&](ScenarioDlg& self) {
      self.ClickElement(kElementPasswordBox);
      self.Type("a");
      after_button = FilePath(self.Binding().LibraryPath());
      DeleteQueryObject(self);
      self.ClickElement(kElementCloseButton);
    };
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(dialog.Binding().LibraryHandle(), nullptr);
  }
  EXPECT_FALSE(after_button.empty());
  EXPECT_FALSE(std::filesystem::exists(after_button));
  {
    ScenarioDlg dialog;
    // The desktop's close request (a window manager's close button, Alt+F4).
    dialog.scenario = [&](ScenarioDlg& self) {
      self.ClickElement(kElementPasswordBox);
      self.Type("a");
      headless::RequestClose(self.m_hWnd);
      ScenarioDlg::Pump();
    };
    EXPECT_EQ(dialog.DoModal(), 2);
    after_system_close = FilePath(dialog.Binding().LibraryPath());
    EXPECT_TRUE(std::filesystem::exists(after_system_close));
    EXPECT_NE(dialog.Binding().LibraryHandle(), nullptr);
    Release(dialog, true);
  }
  {
    // A run that never binds still takes away, by its close button, what the last one left.
    ScenarioDlg dialog;
    dialog.scenario = [&](ScenarioDlg& self) { self.ClickElement(kElementCloseButton); };
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_FALSE(std::filesystem::exists(after_system_close));
  }
}

TEST_F(MainWindow, WindowCloseQueriesAndKeepsTheWindowOpen) {
  server_.SetResponse(Respond(200, kTrustNo));
  ScenarioDlg dialog;
  std::string message;
  bool still_open = false;
  dialog.scenario = [&](ScenarioDlg& self) {
    ::SetWindowTextW(self.EditOf(kElementPasswordBox), u"abc");
    self.SendMessage(WM_CLOSE);
    EXPECT_TRUE(self.WaitForQuery());
    message = self.Message();
    still_open = ::IsWindowVisible(self.m_hWnd) != FALSE;
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_TRUE(still_open);
  EXPECT_NE(message.find(WordsOf(Messages().leaked)), std::string::npos) << message;
  EXPECT_EQ(server_.requests().size(), 1u);
  Release(dialog, true);
}

TEST_F(MainWindow, EditFocusNoticeSelectsOnlyForThePasswordBox) {
  ScenarioDlg dialog;
  DWORD after_digest_notice = 1, after_password_notice = 0;
  dialog.scenario = [&](ScenarioDlg& self) {
    HWND edit = self.EditOf(kElementPasswordBox);
    ::SetWindowTextW(edit, u"abcdef");
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    self.SendMessage(WM_BKEDIT_SETFOCUS, 0, kElementDigestBox);
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&after_digest_notice), 0);
    DWORD start = 0;
    self.SendMessage(WM_BKEDIT_SETFOCUS, 0, kElementPasswordBox);
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&after_password_notice));
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_EQ(after_digest_notice, 0u);
  EXPECT_EQ(after_password_notice, 6u);
  Release(dialog, true);
}

TEST_F(MainWindow, OutlineCutsTheCornersAndSurvivesMinimiseAndRestore) {
  ScenarioDlg dialog;
  bool corner_in = true, edge_in = false, minimized = false, shaped_when_restored = false;
  bool corner_in_after_restore = true;
  dialog.scenario = [&](ScenarioDlg& self) {
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ::GetWindowRgn(self.m_hWnd, region);
    corner_in = ::PtInRegion(region, 0, 0) != FALSE;
    edge_in = ::PtInRegion(region, 160, 0) != FALSE && ::PtInRegion(region, 0, 100) != FALSE;
    self.ClickElement(kElementMinimizeButton);
    minimized = self.IsIconic() != FALSE;
    self.ShowWindow(SW_RESTORE);
    ScenarioDlg::Pump();
    shaped_when_restored = headless::StateOf(self.m_hWnd).has_shape;
    ::GetWindowRgn(self.m_hWnd, region);
    corner_in_after_restore = ::PtInRegion(region, 319, 199) != FALSE;
    ::DeleteObject(region);
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_FALSE(corner_in);
  EXPECT_TRUE(edge_in);
  EXPECT_TRUE(minimized);
  EXPECT_TRUE(shaped_when_restored);
  EXPECT_FALSE(corner_in_after_restore);
  Release(dialog, true);
}

// Notifications the window does not take reach neither the controller nor the close path
// (another code than a command, an id outside the table); the maximise command is taken
// although the layout has no such button, whose skin change then finds nothing.
TEST_F(MainWindow, UnknownNotificationsAreLeftAndTheMaximiseCommandFindsNoButton) {
  ScenarioDlg dialog;
  std::string before, after;
  LRESULT other_code = 1, unknown_id = 1, maximise = 0;
  dialog.scenario = [&](ScenarioDlg& self) {
    ::SetWindowTextW(self.EditOf(kElementPasswordBox), u"abc");
    before = self.Message();
    BkClickNotify notify{};
    notify.hdr = {self.View().m_hWnd, BKVIEW_CTRL_ID, NOTIFY_MOUSEENTER};
    notify.id = kElementQueryButton;
    notify.tag = "";
    other_code = self.SendMessage(WM_NOTIFY, BKVIEW_CTRL_ID, reinterpret_cast<LPARAM>(&notify));
    notify.hdr.code = NOTIFY_CLICK;
    notify.id = 4242;
    unknown_id = self.SendMessage(WM_NOTIFY, BKVIEW_CTRL_ID, reinterpret_cast<LPARAM>(&notify));
    notify.id = kElementMaximizeButton;
    maximise = self.SendMessage(WM_NOTIFY, BKVIEW_CTRL_ID, reinterpret_cast<LPARAM>(&notify));
    ScenarioDlg::Pump();
    after = self.Message();
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_EQ(other_code, 0);
  EXPECT_EQ(unknown_id, 0);
  EXPECT_EQ(maximise, 1);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(server_.requests().empty());
  Release(dialog, true);
}

}  // namespace
