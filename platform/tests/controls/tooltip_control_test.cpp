// The tooltip control as the dialog view uses it: a tool for a whole window with callback
// text, mouse messages relayed to it, a popup after the hover delay that hides on leave,
// on a press and on an empty text.
#include "controls_test_support.h"

namespace controls_tests {
namespace {

namespace headless = platform::headless;

// A child window that relays its mouse messages to the tooltip, as the dialog view does.
HWND g_tooltip = nullptr;

LRESULT CALLBACK ViewProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && g_tooltip) {
    MSG msg{hwnd, message, wparam, lparam, static_cast<DWORD>(GetMessageTime()), {}};
    SendMessageW(g_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

class TooltipControl : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = ViewProc;
      wc.lpszClassName = u"tooltip-test-view";
      registered = RegisterClassExW(&wc) != 0;
      wc.lpfnWndProc = DefWindowProcW;
      wc.lpszClassName = u"tooltip-test-plain";
      RegisterClassExW(&wc);
    }
    view_ = CreateWindowExW(0, u"tooltip-test-view", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 100,
                            60, parent(), reinterpret_cast<HMENU>(5), nullptr, nullptr);
    g_tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, 0, 0, 0, 0, view_, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(g_tooltip, nullptr);
    Log().hook = [this](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
      if (m != WM_NOTIFY) return false;
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(l);
      if (info->hdr.code == TTN_GETDISPINFOW) {
        ++callbacks_;
        info->lpszText = const_cast<LPWSTR>(callback_text_.c_str());
      }
      return false;
    };
    TOOLINFOW tool{};
    tool.cbSize = 48;  // the size the dialog view gives
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = parent();
    tool.uId = reinterpret_cast<UINT_PTR>(view_);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ASSERT_TRUE(SendMessageW(g_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
    SendMessageW(g_tooltip, TTM_ACTIVATE, TRUE, 0);
    SendMessageW(g_tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, 60);
  }
  void TearDown() override {
    g_tooltip = nullptr;
    ControlsTest::TearDown();
  }
  void HoverView() {
    const POINT p = OnScreen(view_, POINT{30, 20});
    headless::MouseMove(p.x, p.y);
    headless::MouseMove(p.x + 1, p.y);
  }
  bool Visible() const { return IsWindowVisible(g_tooltip) != FALSE; }
  void UpdateText(LPCWSTR text) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = parent();
    tool.uId = reinterpret_cast<UINT_PTR>(view_);
    tool.lpszText = const_cast<LPWSTR>(text);
    SendMessageW(g_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  }

  HWND view_ = nullptr;
  int callbacks_ = 0;
  std::u16string callback_text_ = u"tip text";
};

TEST_F(TooltipControl, IsATopmostPopupWithTheDefaultDelays) {
  EXPECT_TRUE(GetWindowLongW(g_tooltip, GWL_STYLE) & WS_POPUP);
  EXPECT_TRUE(GetWindowLongW(g_tooltip, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(SendMessageW(g_tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
  SendMessageW(g_tooltip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, -1);
  EXPECT_EQ(SendMessageW(g_tooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
  EXPECT_EQ(SendMessageW(g_tooltip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 5000);
  EXPECT_FALSE(Visible());
}

TEST_F(TooltipControl, AppearsAfterTheDelayWithTheCallbackTextNearThePointer) {
  HoverView();
  Pump();
  EXPECT_FALSE(Visible());
  ASSERT_TRUE(PumpUntil([&] { return Visible(); }, 2000));
  EXPECT_GE(callbacks_, 1);
  RECT tip{};
  GetWindowRect(g_tooltip, &tip);
  const POINT pointer = OnScreen(view_, POINT{31, 20});
  EXPECT_GE(tip.top, pointer.y);
  EXPECT_LE(tip.top - pointer.y, 40);
  EXPECT_LE(std::abs(tip.left - pointer.x), 40);
  EXPECT_GT(tip.right - tip.left, 10);
}

TEST_F(TooltipControl, HidesWhenThePointerLeaves) {
  HoverView();
  ASSERT_TRUE(PumpUntil([&] { return Visible(); }, 2000));
  const POINT outside = OnScreen(parent(), POINT{250, 150});
  headless::MouseMove(outside.x, outside.y);
  EXPECT_TRUE(PumpUntil([&] { return !Visible(); }, 2000));
}

// The pointer leaving the tool's window is heard at once, through the window's leave
// report, not found later by looking.
TEST_F(TooltipControl, HearsThePointerLeaveWithoutWaiting) {
  HoverView();
  ASSERT_TRUE(PumpUntil([&] { return Visible(); }, 2000));
  const POINT outside = OnScreen(parent(), POINT{250, 150});
  headless::MouseMove(outside.x, outside.y);
  Pump();
  EXPECT_FALSE(Visible());
}

// Once its deadlines have passed (shown, then timed out) a tooltip keeps no timer, however
// long the pointer rests on the tool; moving to it again starts afresh.
TEST_F(TooltipControl, KeepsNoTimerOnceTheTipHasTimedOut) {
  auto timer_comes = [] {
    headless::AdvanceClock(100000);
    MSG msg;
    return PeekMessageW(&msg, g_tooltip, WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE;
  };
  EXPECT_FALSE(timer_comes()) << "no tool under the pointer";
  HoverView();
  Pump();
  headless::AdvanceClock(100);
  Pump();
  ASSERT_TRUE(Visible());
  headless::AdvanceClock(5100);
  Pump();
  ASSERT_FALSE(Visible()) << "timed out";
  EXPECT_FALSE(timer_comes());
  Pump();
  EXPECT_FALSE(Visible());

  const POINT outside = OnScreen(parent(), POINT{250, 150});
  headless::MouseMove(outside.x, outside.y);
  Pump();
  HoverView();
  Pump();
  EXPECT_TRUE(timer_comes()) << "a new hover waits for its delay";
  Pump();
  EXPECT_TRUE(Visible());
}

TEST_F(TooltipControl, HidesOnAPressAndOnAnEmptyText) {
  HoverView();
  ASSERT_TRUE(PumpUntil([&] { return Visible(); }, 2000));
  const POINT p = OnScreen(view_, POINT{31, 20});
  headless::Click(p.x, p.y);
  Pump();
  EXPECT_FALSE(Visible());

  // Away and back: it shows again; an empty text then takes it away.
  headless::AdvanceInputClock(1000);
  const POINT outside = OnScreen(parent(), POINT{250, 150});
  headless::MouseMove(outside.x, outside.y);
  PumpUntil([] { return false; }, 300);  // long enough for the tooltip to see it leave
  HoverView();
  ASSERT_TRUE(PumpUntil([&] { return Visible(); }, 2000));
  UpdateText(u"");
  EXPECT_FALSE(Visible());
}

TEST_F(TooltipControl, WithoutNoPrefixAmpersandsGoAndATabEndsTheTip) {
  struct Case {
    const char16_t* given;
    const char16_t* shown;
  };
  const Case cases[] = {{u"Save && quit", u"Save & quit"},
                        {u"&Open", u"Open"},
                        {u"left\tright", u"left"},
                        {u"&&&", u"&"},
                        {u"&\tx", u""}};
  for (const Case& c : cases) {
    // The width of the tip tells what it shows: compare with a tip given the shown text.
    auto width_for = [&](const std::u16string& text, DWORD style) -> LONG {
      SetWindowLongW(g_tooltip, GWL_STYLE, static_cast<LONG>(WS_POPUP | style));
      callback_text_ = text;
      SendMessageW(g_tooltip, TTM_POP, 0, 0);
      const POINT outside = OnScreen(parent(), POINT{250, 150});
      headless::MouseMove(outside.x, outside.y);
      PumpUntil([] { return false; }, 150);
      HoverView();
      if (!PumpUntil([&] { return Visible(); }, 2000)) return -1;
      RECT r{};
      GetWindowRect(g_tooltip, &r);
      return r.right - r.left;
    };
    const LONG stripped = width_for(c.given, 0);
    if (std::u16string(c.shown).empty()) {
      EXPECT_EQ(stripped, -1) << "nothing to show";
      continue;
    }
    EXPECT_EQ(stripped, width_for(c.shown, TTS_NOPREFIX));
  }
}

TEST_F(TooltipControl, AnEmptyCallbackTextShowsNothing) {
  callback_text_.clear();
  HoverView();
  PumpUntil([&] { return callbacks_ > 0; }, 2000);
  Pump();
  EXPECT_GE(callbacks_, 1);
  EXPECT_FALSE(Visible());
}

TEST_F(TooltipControl, FixedTextAndDeactivation) {
  UpdateText(u"fixed");
  SendMessageW(g_tooltip, TTM_ACTIVATE, FALSE, 0);
  HoverView();
  PumpUntil([&] { return Visible(); }, 300);
  EXPECT_FALSE(Visible());
  SendMessageW(g_tooltip, TTM_ACTIVATE, TRUE, 0);
  const POINT outside = OnScreen(parent(), POINT{250, 150});
  headless::MouseMove(outside.x, outside.y);
  HoverView();
  ASSERT_TRUE(PumpUntil([&] { return Visible(); }, 2000));
  EXPECT_EQ(callbacks_, 0);
  WCHAR text[32] = {};
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = parent();
  tool.uId = reinterpret_cast<UINT_PTR>(view_);
  tool.lpszText = text;
  SendMessageW(g_tooltip, TTM_GETTEXTW, 32, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(std::u16string(text), u"fixed");
  SendMessageW(g_tooltip, TTM_POP, 0, 0);
  EXPECT_FALSE(Visible());
  SendMessageW(g_tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(SendMessageW(g_tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

// The view's one tool covers its whole window; the text follows the element under the
// pointer: a tip goes with an empty text and comes back, with the new text, over another
// element of the same window.
TEST_F(TooltipControl, TextChangedWithinTheSameToolHidesAndShowsAgain) {
  auto shown_text = [&] {
    WCHAR text[32] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = parent();
    tool.uId = reinterpret_cast<UINT_PTR>(view_);
    tool.lpszText = text;
    SendMessageW(g_tooltip, TTM_GETTEXTW, 32, reinterpret_cast<LPARAM>(&tool));
    return std::u16string(text);
  };
  UpdateText(u"first");
  HoverView();
  ASSERT_TRUE(PumpUntil([&] { return Visible(); }, 2000));
  UpdateText(u"");  // over an element without a tip
  EXPECT_FALSE(Visible());
  PumpUntil([] { return false; }, 150);
  EXPECT_FALSE(Visible());
  const POINT other = OnScreen(view_, POINT{60, 40});
  headless::MouseMove(other.x, other.y);
  UpdateText(u"second");  // over an element with another tip
  ASSERT_TRUE(PumpUntil([&] { return Visible(); }, 2000));
  EXPECT_EQ(shown_text(), u"second");
  UpdateText(u"third, longer than the second");  // changed while on show: it stays
  EXPECT_TRUE(Visible());
  EXPECT_EQ(shown_text(), u"third, longer than the second");
}

TEST_F(TooltipControl, NullAndUnknownToolsAreIgnored) {
  for (UINT message : {TTM_ADDTOOLW, TTM_DELTOOLW, TTM_UPDATETIPTEXTW, TTM_RELAYEVENT, TTM_GETTEXTW,
                       TTM_NEWTOOLRECTW})
    EXPECT_EQ(SendMessageW(g_tooltip, message, 16, 0), 0) << message;
  TOOLINFOW unknown{};
  unknown.cbSize = sizeof unknown;
  unknown.hwnd = parent();
  unknown.uId = 12345;
  SendMessageW(g_tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&unknown));
  SendMessageW(g_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&unknown));
  EXPECT_EQ(SendMessageW(g_tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST_F(TooltipControl, ToolInfoSizesOutsideTheKnownLayoutsAreRefused) {
  TOOLINFOW tool{};
  tool.hwnd = parent();
  for (UINT size : {0u, 8u, 39u, static_cast<UINT>(sizeof(TOOLINFOW) + 1)}) {
    tool.cbSize = size;
    EXPECT_FALSE(SendMessageW(g_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) << size;
  }
  tool.cbSize = 40;
  tool.lpszText = const_cast<LPWSTR>(u"old layout");
  EXPECT_TRUE(SendMessageW(g_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
}

TEST_F(TooltipControl, SubclassFlagRelaysTheToolWindowsMessagesItself) {
  // A plain window that relays nothing, in the parent's lower half.
  HWND plain = CreateWindowExW(0, u"tooltip-test-plain", nullptr, WS_CHILD | WS_VISIBLE, 150, 100,
                               100, 60, parent(), reinterpret_cast<HMENU>(6), nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = parent();
  tool.uId = reinterpret_cast<UINT_PTR>(plain);
  tool.lpszText = const_cast<LPWSTR>(u"subclassed");
  ASSERT_TRUE(SendMessageW(g_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
  const POINT p = OnScreen(plain, POINT{30, 20});
  headless::MouseMove(p.x, p.y);
  headless::MouseMove(p.x + 1, p.y);
  EXPECT_TRUE(PumpUntil([&] { return Visible(); }, 2000));
  // Deleting the tool takes the subclass away again; the window still works.
  SendMessageW(g_tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(plain, WM_MOUSEMOVE, 0, MAKELPARAM(31, 20));
  EXPECT_TRUE(DestroyWindow(plain));
}

}  // namespace
}  // namespace controls_tests
