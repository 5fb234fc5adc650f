// Creation and destruction order, relations, window longs, classes and text.
#include "window_test_support.h"

namespace window_tests {
namespace {

// Checks windows from creation to destruction: the messages sent and their order, the links
// between parents, owners and siblings, and the class, text and window longs that can be read
// back. Most tests use windows whose procedure reports to the recorder, then compare its list with
// the expected one. Clearing the recorder just before the call under test keeps earlier messages
// out of that list. Where a step must fail or be observed from inside, a hook answers or inspects
// the message.
class WindowLifecycle : public WindowTest {};

TEST_F(WindowLifecycle, CreateWindowSendsItsMessagesInWin32Order) {
  int marker = 0;
  LPVOID seen_param = nullptr;
  recorder().hook = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_CREATE) seen_param = reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams;
    // Returning false leaves the message unanswered, so creation goes on as usual while the hook
    // only looks at it.
    return false;
  };
  HWND w = CreateWindowExW(0, RecordingClass(), u"title", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20,
                           200, 100, nullptr, nullptr, nullptr, &marker);
  ASSERT_NE(w, nullptr);
  const std::vector<UINT> wanted{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                 WM_SIZE,          WM_MOVE,     WM_SHOWWINDOW};
  // The list serves both as the filter and as the expected order, so each message must arrive
  // exactly once and in this sequence.
  EXPECT_EQ(recorder().MessagesOf(w, wanted), wanted);
  EXPECT_EQ(seen_param, &marker);
  WCHAR text[16];
  EXPECT_EQ(GetWindowTextW(w, text, 16), 5);
  EXPECT_EQ(std::u16string(text), u"title");
  EXPECT_TRUE(IsWindowVisible(w));
}

TEST_F(WindowLifecycle, CreateFailsWhenWmCreateOrWmNcCreateRefuses) {
  struct Case {
    UINT message;
    LRESULT answer;
  };
  // The two messages refuse in different ways: WM_CREATE with -1 and WM_NCCREATE with FALSE.
  for (const Case c : {Case{WM_CREATE, -1}, Case{WM_NCCREATE, FALSE}}) {
    HWND seen = nullptr;
    recorder().hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != c.message) return false;
      // CreateWindowExW returns null in these cases, so the hook is the only place to learn the
      // handle.
      seen = h;
      *r = c.answer;
      return true;
    };
    EXPECT_EQ(CreateWindowExW(0, RecordingClass(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr)
        << MessageName(c.message);
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen));
    // A window refused halfway is still torn down, with exactly one WM_NCDESTROY.
    EXPECT_EQ(recorder().MessagesOf(seen, {WM_NCDESTROY}).size(), 1u);
    recorder().Clear();
  }
}

TEST_F(WindowLifecycle, CreateWindowRefusesUnknownClassesAndChildrenWithoutParent) {
  EXPECT_EQ(CreateWindowExW(0, u"no such class", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                            nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  // WS_CHILD with a null parent must fail even though the class exists.
  EXPECT_EQ(CreateWindowExW(0, RecordingClass(), u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr,
                            nullptr, nullptr),
            nullptr);
}

TEST_F(WindowLifecycle, DestroyWindowSendsWmDestroyParentFirstAndWmNcDestroyChildrenFirst) {
  HWND owner = MakeTopLevel(0, 0, 100, 100);
  // This popup is owned by the first window but is not its child, so it has its own place in the
  // order checked below.
  HWND popup = CreateWindowExW(0, RecordingClass(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, owner,
                               nullptr, nullptr, nullptr);
  HWND child = MakeChild(owner, 1, 0, 0, 50, 50);
  HWND grandchild = MakeChild(child, 2, 0, 0, 10, 10);
  HWND second = MakeChild(owner, 3, 50, 0, 50, 50);
  recorder().Clear();
  ASSERT_TRUE(DestroyWindow(owner));
  const std::vector<std::pair<HWND, std::string>> names{{owner, "owner"},
                                                        {popup, "popup"},
                                                        {child, "child"},
                                                        {grandchild, "grandchild"},
                                                        {second, "second"}};
  // The owned popup goes first and completely. WM_DESTROY then travels down from the owner through
  // each branch, and WM_NCDESTROY comes back up, so a parent outlives its children.
  EXPECT_EQ(recorder().Trace(names, {WM_DESTROY, WM_NCDESTROY}),
            (std::vector<std::string>{
                "popup:WM_DESTROY", "popup:WM_NCDESTROY", "owner:WM_DESTROY", "child:WM_DESTROY",
                "grandchild:WM_DESTROY", "second:WM_DESTROY", "grandchild:WM_NCDESTROY",
                "child:WM_NCDESTROY", "second:WM_NCDESTROY", "owner:WM_NCDESTROY"}));
  for (HWND h : {owner, popup, child, grandchild, second}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowLifecycle, StaleHandlesFailEverywhere) {
  HWND w = MakeTopLevel(0, 0, 10, 10);
  DestroyWindow(w);
  RECT r;
  EXPECT_FALSE(GetClientRect(w, &r));
  EXPECT_FALSE(SetWindowPos(w, nullptr, 0, 0, 1, 1, SWP_NOZORDER));
  EXPECT_FALSE(DestroyWindow(w));
  // Zero is also a possible style, so the value alone does not prove failure. The error code is
  // checked after GetDC, the last call to fail.
  EXPECT_EQ(GetWindowLongPtrW(w, GWL_STYLE), 0);
  EXPECT_EQ(GetDC(w), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowLifecycle, RelationsFollowParentOwnerAndStackingOrder) {
  HWND top = MakeTopLevel(0, 0, 100, 100);
  HWND popup = CreateWindowExW(0, RecordingClass(), u"", WS_POPUP, 0, 0, 10, 10, top, nullptr,
                               nullptr, nullptr);
  HWND first = MakeChild(top, 11, 0, 0, 10, 10);
  HWND second = MakeChild(top, 12, 10, 0, 10, 10);
  HWND inner = MakeChild(first, 13, 0, 0, 5, 5);
  // Children are stacked in creation order, the first one on top.
  EXPECT_EQ(GetWindow(top, GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDPREV), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDLAST), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
  // A child has a parent but no owner, while the popup above has an owner, which GetParent reports
  // as its parent.
  EXPECT_EQ(GetWindow(first, GW_OWNER), nullptr);
  EXPECT_EQ(GetParent(first), top);
  EXPECT_EQ(GetParent(popup), top) << "a popup's parent is its owner";
  EXPECT_EQ(GetAncestor(inner, GA_PARENT), first);
  EXPECT_EQ(GetAncestor(inner, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), top);
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  EXPECT_TRUE(IsChild(top, inner));
  // IsChild follows parents only, so an owned popup does not count.
  EXPECT_FALSE(IsChild(top, popup));
  EXPECT_EQ(GetDlgItem(top, 12), second);
  EXPECT_EQ(GetDlgItem(top, 13), nullptr) << "only direct children";
  EXPECT_EQ(GetDlgCtrlID(inner), 13);
}

TEST_F(WindowLifecycle, WindowLongsReadAndWriteStylesIdsDataAndProcedure) {
  HWND top = MakeTopLevel(0, 0, 100, 100, WS_POPUP, 0, WS_EX_TOOLWINDOW);
  HWND child = MakeChild(top, 7, 0, 0, 10, 10, WS_CHILD | WS_CLIPCHILDREN);
  // LONG_PTR can be wider than the 32-bit style, so both sides are compared as DWORD.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(top, GWL_EXSTYLE)),
            static_cast<DWORD>(WS_EX_TOOLWINDOW));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE)),
            static_cast<DWORD>(WS_CHILD | WS_CLIPCHILDREN));
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 7);
  // The call returns the previous id, and GetDlgItem must find the child under the new one at
  // once.
  EXPECT_EQ(SetWindowLongPtrW(child, GWLP_ID, 9), 7);
  EXPECT_EQ(GetDlgItem(top, 9), child);
  EXPECT_EQ(SetWindowLongPtrW(child, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_USERDATA), 1234);
  recorder().Clear();
  SetWindowLongPtrW(child, GWL_STYLE, WS_CHILD);
  // No filter is given, so the style change may record these two messages and no others.
  EXPECT_EQ(recorder().MessagesOf(child), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE)), static_cast<DWORD>(WS_CHILD));

  // Static because the local class's procedure cannot use automatic variables of the test.
  static int calls = 0;
  struct Replacement {
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
      if (m == WM_USER) return ++calls;
      return DefWindowProcW(h, m, w, l);
    }
  };
  auto old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Replacement::Proc)));
  EXPECT_EQ(SendMessageW(child, WM_USER, 0, 0), 1);
  recorder().Clear();
  // The window now has the replacement procedure, so the message reaches the recorder only through
  // the old one called directly.
  CallWindowProcW(old, child, WM_USER + 5, 0, 0);
  EXPECT_EQ(recorder().MessagesOf(child), (std::vector<UINT>{WM_USER + 5}));
  // Zero can be a valid value, so the error code is what marks the index as invalid.
  EXPECT_EQ(GetWindowLongPtrW(child, 12345), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

TEST_F(WindowLifecycle, ClassesRegisterOnceAndReportTheirSettings) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_DROPSHADOW;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
  // A system colour index plus one stands in for a brush handle, and GetClassInfoExW must return
  // it unchanged.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = u"Lifecycle.Class";
  const ATOM atom = RegisterClassExW(&wc);
  ASSERT_NE(atom, 0);
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetClassInfoExW(nullptr, u"LIFECYCLE.class", &info)) << "names compare without case";
  EXPECT_EQ(info.style, wc.style);
  EXPECT_EQ(info.hCursor, wc.hCursor);
  EXPECT_EQ(info.hbrBackground, wc.hbrBackground);
  EXPECT_EQ(info.lpfnWndProc, wc.lpfnWndProc);
  // MAKEINTRESOURCEW passes the atom in place of the name pointer.
  HWND w = CreateWindowExW(0, MAKEINTRESOURCEW(atom), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(w, nullptr) << "a class can be named by its atom";
  WCHAR name[32];
  GetClassNameW(w, name, 32);
  EXPECT_EQ(std::u16string(name), u"Lifecycle.Class");
  // Unregistering fails while the window exists and works once it is destroyed.
  EXPECT_FALSE(UnregisterClassW(u"Lifecycle.Class", nullptr)) << "a window still uses it";
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassW(u"Lifecycle.Class", nullptr));
  EXPECT_FALSE(GetClassInfoExW(nullptr, u"Lifecycle.Class", &info));
}

TEST_F(WindowLifecycle, WindowTextGoesThroughWmSetTextAndTruncatesOnRead) {
  HWND w = MakeTopLevel(0, 0, 10, 10);
  // The recorder leaves out some messages by default. With that list empty, the check shows that
  // WM_SETTEXT is the only message sent.
  recorder().ignored.clear();
  recorder().Clear();
  EXPECT_TRUE(SetWindowTextW(w, u"口令 check"));
  EXPECT_EQ(recorder().MessagesOf(w), (std::vector<UINT>{WM_SETTEXT}));
  // The length counts UTF-16 units: two characters, a space and five letters make 8.
  EXPECT_EQ(GetWindowTextLengthW(w), 8);
  WCHAR buffer[5];
  // Room for five units means four of text and the terminating zero.
  EXPECT_EQ(GetWindowTextW(w, buffer, 5), 4);
  EXPECT_EQ(std::u16string(buffer), u"口令 c");
  EXPECT_EQ(platform::headless::StateOf(w).title, u"口令 check") << "the desktop shows the title";
  recorder().ignored = Recorder{}.ignored;
}

TEST_F(WindowLifecycle, FindWindowLooksAtTitlesOfThisProcessThenOtherProcesses) {
  HWND w = CreateWindowExW(0, RecordingClass(), u"Find me 口令", WS_POPUP, 0, 0, 1, 1, nullptr,
                           nullptr, nullptr, nullptr);
  // A null class name matches windows of every class. The calls below add a class that fits and
  // one that does not.
  EXPECT_EQ(FindWindowW(nullptr, u"Find me 口令"), w);
  EXPECT_EQ(FindWindowW(RecordingClass(), u"Find me 口令"), w);
  EXPECT_EQ(FindWindowW(u"other class", u"Find me 口令"), nullptr);
  // Stands for a window of another process, so there is no window of this process behind the
  // title.
  platform::headless::AddForeignWindow(77, u"Running elsewhere", u"#32770");
  HWND foreign = FindWindowW(nullptr, u"Running elsewhere");
  ASSERT_NE(foreign, nullptr);
  // The handle found by title is enough to control the foreign window: both calls must arrive at
  // the backend under its id, 77.
  ShowWindow(foreign, SW_RESTORE);
  EXPECT_EQ(platform::headless::ForeignShowCommand(77), SW_RESTORE);
  EXPECT_TRUE(SetForegroundWindow(foreign));
  EXPECT_TRUE(platform::headless::ForeignActivated(77));
}

}  // namespace
}  // namespace window_tests
