// Without a display backend, creating a top-level window fails and says why once.
#include <gtest/gtest.h>

#include <cstdlib>

#include <win32/windows.h>

namespace {

// Takes DISPLAY out of the environment, registers a class whose procedure only forwards to the
// default one, and tries to create the same window twice. Both handles must be null, and the
// captured stderr text shows how often the reason was printed. The thread's own queue is then used
// with no window at all.
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefWindowProcW(h, m, w, l);
}

TEST(BackendChoice, WithoutADisplayTopLevelWindowsFailWithNoDisplay) {
  setenv("CHECKPASS_BACKEND", "x11", 1);
  unsetenv("DISPLAY");
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = u"BackendChoice";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  ::testing::internal::CaptureStderr();
  HWND first = CreateWindowExW(0, u"BackendChoice", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  HWND second = CreateWindowExW(0, u"BackendChoice", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(said.find("no display"), std::string::npos) << said;
  // Equal first and last positions mean a single occurrence over both attempts.
  EXPECT_EQ(said.find("no display"), said.rfind("no display")) << "said once";
  // Message queues work without a display.
  PostThreadMessageW(GetCurrentThreadId(), WM_USER, 1, 2);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
}

}  // namespace
