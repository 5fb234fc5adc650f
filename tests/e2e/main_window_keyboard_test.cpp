// The main window from the keyboard on the headless screen, read back as program state:
// Tab leaves the password and the message alone, Space and the mnemonics toggle "Show
// password", Enter on the check box runs the query, the Caps Lock notice reads as the
// string table has it, and Escape takes the close button's path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <skinui/bk_string.h>

#include "caps_lock_notice.h"
#include "main_window_fixture.h"

namespace {

using scenario::kDigestOfAbc;
using scenario::MainWindow;
using scenario::ScenarioDlg;
using scenario::WordsOf;
namespace headless = platform::headless;

void Chord(UINT modifier, UINT key) {
  headless::KeyDown(modifier, 0);
  headless::KeyPress(key, 0);
  headless::KeyUp(modifier);
  ScenarioDlg::Pump();
}

void Press(UINT key) {
  headless::KeyPress(key);
  ScenarioDlg::Pump();
}

int FocusedId(ScenarioDlg& dialog) {
  CBkWindow* focused = dialog.View().GetFocusedElement();
  return focused ? focused->GetId() : 0;
}

TEST_F(MainWindow, TheKeyboardAloneWorksTheForm) {
  ScenarioDlg dialog;
  std::filesystem::path library;
  dialog.scenario = [&](ScenarioDlg& self) {
    self.Type("abc");
    library = scenario::FilePath(self.Binding().LibraryPath());
    const std::string about = self.Message();
    // Tab walks the form in its order and types nothing.
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
      Press(VK_TAB);
      order.push_back(FocusedId(self));
    }
    EXPECT_EQ(order, (std::vector<int>{1006, 3, 2, 1005}));
    EXPECT_EQ(self.GetElementText(kElementPasswordBox), u"abc");
    EXPECT_EQ(self.GetElementText(kElementDigestBox), kDigestOfAbc);
    EXPECT_EQ(self.Message(), about) << "Tab changed the message area";

    // Space on "Show password", and Alt+S from the password box, toggle it.
    Press(VK_TAB);
    Press(VK_TAB);
    ASSERT_EQ(FocusedId(self), 3);
    Press(VK_SPACE);
    EXPECT_TRUE(self.IsElementChecked(kElementShowPassword));
    EXPECT_EQ(::SendMessageW(self.EditOf(kElementPasswordBox), EM_GETPASSWORDCHAR, 0, 0), 0);
    self.FocusEditBox(kElementPasswordBox);
    Chord(VK_MENU, 'S');
    EXPECT_FALSE(self.IsElementChecked(kElementShowPassword));
    EXPECT_EQ(FocusedId(self), 3);

    // Enter on the check box presses the default button: the query runs.
    Press(VK_RETURN);
    EXPECT_TRUE(self.WaitForQuery());
    EXPECT_EQ(server_.connection_count(), 1);
    EXPECT_NE(self.Message().find(WordsOf(NotLeakedMessage())), std::string::npos);

    // Caps Lock in the password box: the notice, then the verdict again.
    self.FocusEditBox(kElementPasswordBox);
    ScenarioDlg::Pump();
    if (GetKeyState(VK_CAPITAL) & 1) Press(VK_CAPITAL);
    const std::string verdict = self.Message();
    Press(VK_CAPITAL);
    EXPECT_NE(self.Message().find(scenario::Utf8(BkString::Get(kStringCapsLockOn))),
              std::string::npos)
        << self.Message();
    Press(VK_CAPITAL);
    EXPECT_EQ(self.Message(), verdict);

    // The close button's path unloads the library: its object goes first.
    ASSERT_TRUE(QueryWorker::WaitForThreads(std::chrono::seconds(10)));
    DeleteQueryObject(self);
    Press(VK_ESCAPE);
  };
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_EQ(dialog.Binding().LibraryHandle(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(library)) << "Escape left the library file";
}

}  // namespace
