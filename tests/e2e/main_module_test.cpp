// The module object's paths and the second-instance rule of the program's run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/headless.h>

#include "main_module.h"
#include "program_strings.h"
#include "run_main_dialog.h"

namespace {

namespace headless = platform::headless;

TEST(MainModule, FolderAndDllFolderOfExecutablePaths) {
  struct Case {
    std::u16string path, folder, dll_folder;
  };
  const Case cases[] = {
      {u"/opt/checkpass/checkpass", u"/opt/checkpass/", u"/opt/checkpass/module/"},
      {u"/checkpass", u"/", u"/module/"},
      {u"C:\\Tools\\checkpass.exe", u"C:\\Tools\\", u"C:\\Tools/module/"},
      {u"C:\\checkpass.exe", u"C:\\", u"C:/module/"},
      {u"/opt//bin//checkpass", u"/opt//bin//", u"/opt//bin/module/"},
      {u"checkpass", u"", u"/module/"},
  };
  for (const Case& c : cases) {
    const std::u16string folder = CMainModule::FolderOf(c.path);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(CMainModule::DllFolderOf(folder), c.dll_folder);
  }
}

TEST(MainModule, InitRecordsTheExecutablePathAndFolder) {
  CMainModule module;
  ASSERT_TRUE(SUCCEEDED(module.Init()));
  const std::u16string& path = module.ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), u'/');
  EXPECT_EQ(module.ExecutableFolder(), path.substr(0, path.rfind(u'/') + 1));
  EXPECT_EQ(module.ResolveChild(u"anything"), nullptr);
  CMainNavigator dialog_stand_in;
  module.SetCurrentNavigator(&dialog_stand_in);
  EXPECT_EQ(module.ResolveChild(u"anything"), &dialog_stand_in);
}

// The running copy may run in another language than this one: its window is found by
// its title in either.
TEST(RunMainDialog, SecondInstanceBringsTheRunningWindowForwardWhateverItsLanguage) {
  const std::vector<std::u16string> titles = MainWindowTitles();
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"Qelmor口令安全在线验证工具",
                                                 u"Qelmor Online Password Check"}));
  HANDLE running = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
  ASSERT_NE(running, nullptr);
  ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The English window first, alone; then the Chinese one, which is looked for first.
  headless::ClearForeignWindows();
  std::uint64_t window = 0x5150;
  for (auto title = titles.rbegin(); title != titles.rend(); ++title) {
    headless::AddForeignWindow(++window, *title, u"SomeClass");
    CMainModule module;
    ASSERT_TRUE(SUCCEEDED(module.Init()));
    EXPECT_EQ(RunMainDialog(module), 1);
    EXPECT_TRUE(headless::ForeignActivated(window));
    EXPECT_EQ(module.CurrentNavigator(), nullptr);
  }
  CloseHandle(running);
}

// The running window is restored only when it is minimised, and brought forward always.
TEST(RunMainDialog, SecondInstanceRestoresTheRunningWindowOnlyWhenMinimised) {
  HANDLE running = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
  ASSERT_NE(running, nullptr);
  ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  headless::ClearForeignWindows();
  constexpr std::uint64_t kRunningWindow = 0x6150;
  const std::u16string title = MainWindowTitles().front();
  headless::AddForeignWindow(kRunningWindow, title, u"SomeClass",
                             headless::ForeignShown::kMinimized);
  HWND found = FindWindowW(nullptr, title.c_str());
  ASSERT_NE(found, nullptr);
  struct Case {
    const char* what;
    int before;  // how the running window was left
    int show_command;
  };
  const Case cases[] = {
      {"minimised", SW_MINIMIZE, SW_SHOWNORMAL},
      {"on the screen", SW_SHOWNOACTIVATE, SW_SHOWNOACTIVATE},  // not shown again
  };
  for (const Case& c : cases) {
    ShowWindow(found, c.before);
    EXPECT_EQ(IsIconic(found) != FALSE, c.before == SW_MINIMIZE) << c.what;
    EXPECT_TRUE(IsWindowVisible(found)) << c.what;
    CMainModule module;
    ASSERT_TRUE(SUCCEEDED(module.Init()));
    EXPECT_EQ(RunMainDialog(module), 1) << c.what;
    EXPECT_EQ(headless::ForeignShowCommand(kRunningWindow), c.show_command) << c.what;
    EXPECT_TRUE(headless::ForeignActivated(kRunningWindow)) << c.what;
    EXPECT_FALSE(IsIconic(found)) << c.what;
    EXPECT_EQ(module.CurrentNavigator(), nullptr);
  }
  ShowWindow(found, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(found));
  CloseHandle(running);
}

}  // namespace
