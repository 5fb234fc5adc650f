// Menus and tooltips on the desktop, and a program started without a display.
#include "x11_test_support.h"

#include <X11/Xatom.h>

#include <chrono>

#include <win32/commctrl.h>

namespace x11test {
namespace {

// Carries the result out of MenuHostProc, which runs the menu, to the test bodies. MenuHost resets
// it, Drive waits on tracked, and the tests then read the rest.
struct MenuOutcome {
  bool tracked = false;
  UINT_PTR chosen = 0;
  bool closed_by_test = false;  // the test's own timer had to close it
};
MenuOutcome g_menu;

LRESULT CALLBACK MenuHostProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_RBUTTONUP) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 7, u"First 第一");
    AppendMenuW(menu, MF_STRING, 8, u"Second");
    POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    // The message holds client coordinates but TrackPopupMenu wants screen ones: with the host at
    // 100,100, a press at 150,150 arrives as 50,50 and is turned back into 150,150.
    ClientToScreen(hwnd, &at);
    // Blocks in the menu's own message loop until it closes. TPM_RETURNCMD makes the result the
    // item's id, or 0 when nothing was chosen, so item ids must not be 0.
    g_menu.chosen =
        static_cast<UINT_PTR>(TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, hwnd, nullptr));
    g_menu.tracked = true;
    DestroyMenu(menu);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

class PopupTest : public X11Test {
 protected:
  HWND MenuHost() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MenuHostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"X11MenuHost";
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW, u"X11MenuHost", u"menu host", WS_POPUP, 100, 100,
                                300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    windows_.push_back(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    Peer peer;
    const Window w = XWindowOf(peer, "menu host");
    // The host must be on screen before xdotool clicks, or the press would miss it.
    EXPECT_TRUE(PumpUntil([&] { return peer.Viewable(w); }));
    // The record is global, so an earlier test's outcome would otherwise satisfy Drive at once.
    g_menu = MenuOutcome{};
    return hwnd;
  }
  void Drive(const std::vector<std::string>& script) {
    Child driver(script);
    int code = -1;
    // Waits for both the closed menu and the finished script, since either can come first. A
    // timeout is not reported here, so callers assert tracked themselves.
    PumpUntil([&] { return g_menu.tracked && driver.Finished(&code); }, 8000);
  }
  void SetUp() override {
    X11Test::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked again
    // here.
    if (IsSkipped()) return;
    if (!HaveProgram("xdotool")) GTEST_SKIP() << "skipped: xdotool is not installed";
  }
};

TEST_F(PopupTest, MenuChoiceByClick) {
  MenuHost();
  // The menu opens at the pointer; its first item lies just below and right of it.
  Drive({"xdotool", "mousemove", "150", "150", "click", "3", "sleep", "0.5", "mousemove", "165",
         "158", "sleep", "0.3", "click", "1"});
  ASSERT_TRUE(g_menu.tracked);
  EXPECT_EQ(g_menu.chosen, 7u);
}

TEST_F(PopupTest, PressOutsideEveryWindowOfTheProgramClosesTheMenu) {
  HWND host = MenuHost();
  // The press lands on the bare root window, far from the program's windows. A menu that
  // missed it is closed by the test's timer long after.
  SetTimer(host, 1, 3000, [](HWND h, UINT, UINT_PTR id, DWORD) {
    // Window timers repeat; this one is meant to fire once.
    KillTimer(h, id);
    // EndMenu succeeds only while a menu is open, so a late tick leaves the flag alone.
    if (EndMenu()) g_menu.closed_by_test = true;
  });
  Drive({"xdotool", "mousemove", "150", "150", "click", "3", "sleep", "0.5", "mousemove", "1000",
         "700", "click", "1"});
  ASSERT_TRUE(g_menu.tracked);
  EXPECT_EQ(g_menu.chosen, 0u);
  // A menu ended by the timer also yields 0, so only this flag tells the two closings apart.
  EXPECT_FALSE(g_menu.closed_by_test);
}

TEST_F(PopupTest, TooltipIsAnOverrideRedirectTooltipWindow) {
  HWND host = Probe(u"tooltip host");
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0,
                             0, 0, 0, host, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!tip) GTEST_SKIP() << "skipped: no tooltip window class in this build";
  windows_.push_back(tip);
  Peer peer;
  PumpFor(20);
  const Atom tooltip_type = peer.Intern("_NET_WM_WINDOW_TYPE_TOOLTIP");
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  ASSERT_TRUE(XQueryTree(peer.display(), peer.root(), &root, &parent, &children, &count));
  int tooltips = 0;
  for (unsigned int i = 0; i < count; ++i) {
    const std::vector<Atom> type = peer.AtomList(children[i], "_NET_WM_WINDOW_TYPE");
    if (type.size() != 1 || type[0] != tooltip_type) continue;
    ++tooltips;
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(peer.display(), children[i], &attributes));
    EXPECT_TRUE(attributes.override_redirect);
  }
  XFree(children);
  // Without this count the test would pass when the loop matched no window.
  EXPECT_EQ(tooltips, 1);
}

// Uses no fixture; the variables set in the shell command reach only the child process, and 2>&1
// puts its error text into output.
TEST(NoDisplayTest, ProgramSaysSoAndExits) {
  std::string output;
  const int code = RunToEnd(
      {"sh", "-c", std::string("DISPLAY=:65000 CHECKPASS_BACKEND=x11 ") + PLATFORM_DEMO + " 2>&1"},
      &output, 10000);
  EXPECT_EQ(code, 1);
  EXPECT_NE(output.find("cannot open the X display"), std::string::npos) << output;
}

}  // namespace
}  // namespace x11test
