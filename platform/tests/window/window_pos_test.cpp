// SetWindowPos flags, z-order, WM_MOVE/WM_SIZE values, ShowWindow states, system commands,
// coordinates, monitors and window regions.
#include "window_test_support.h"

namespace window_tests {
namespace {

// The fixture adds nothing of its own. It gives these tests WindowTest's setup and teardown, which
// destroy windows left standing and reset the recorder's log and hook, so a test may end without
// cleaning up.
class WindowPos : public WindowTest {};

struct PosCase {
  const char* name;
  UINT flags;
  RECT expected;  // window rectangle in the parent afterwards
  bool moves;
  bool sizes;
};

TEST_F(WindowPos, SetWindowPosHonoursNoMoveAndNoSizeAndReportsWhatChanged) {
  // The same call, to 30,40 with size 50 x 20, is made on a child at 10,10 of 40 x 40. The right
  // and bottom edges therefore follow from what is kept: without sizing they are 30 + 40 = 70 and
  // 40 + 40 = 80, without moving 10 + 50 = 60 and 10 + 20 = 30.
  const PosCase cases[] = {
      {"move and size", SWP_NOZORDER, {30, 40, 80, 60}, true, true},
      {"no size", SWP_NOZORDER | SWP_NOSIZE, {30, 40, 70, 80}, true, false},
      {"no move", SWP_NOZORDER | SWP_NOMOVE, {10, 10, 60, 30}, false, true},
      {"neither", SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE, {10, 10, 50, 50}, false, false},
  };
  HWND parent = MakeTopLevel(0, 0, 200, 200);
  for (const PosCase& c : cases) {
    HWND child = MakeChild(parent, 1, 10, 10, 40, 40);
    // Messages logged while the child was being created must not count towards the change tested
    // below.
    recorder().Clear();
    ASSERT_TRUE(SetWindowPos(child, nullptr, 30, 40, 50, 20, c.flags)) << c.name;
    RECT r;
    GetWindowRect(child, &r);
    // GetWindowRect answers in screen coordinates and the table is in the parent's. A RECT has the
    // layout of two POINTs, so one call converts both corners.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, c.expected.left) << c.name;
    EXPECT_EQ(r.top, c.expected.top) << c.name;
    EXPECT_EQ(r.right, c.expected.right) << c.name;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
    // The two position messages are expected even when nothing moves or resizes. WM_MOVE and
    // WM_SIZE come after them because DefWindowProcW sends them while handling
    // WM_WINDOWPOSCHANGED, which the recorder has logged by then.
    std::vector<UINT> expected{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED};
    if (c.moves) expected.push_back(WM_MOVE);
    if (c.sizes) expected.push_back(WM_SIZE);
    EXPECT_EQ(
        recorder().MessagesOf(child, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
        expected)
        << c.name;
    for (const Record& rec : recorder().log) {
      if (rec.hwnd != child) continue;
      if (rec.message == WM_MOVE) {
        // WM_MOVE carries the client area's origin in the parent's client coordinates. The child
        // has no border, so this equals the position requested.
        EXPECT_EQ(GET_X_LPARAM(rec.lparam), 30);
        EXPECT_EQ(GET_Y_LPARAM(rec.lparam), 40);
      }
      if (rec.message == WM_SIZE) {
        EXPECT_EQ(rec.wparam, static_cast<WPARAM>(SIZE_RESTORED));
        EXPECT_EQ(LOWORD(rec.lparam), 50);
        EXPECT_EQ(HIWORD(rec.lparam), 20);
      }
    }
    DestroyWindow(child);
  }
}

TEST_F(WindowPos, OutOfRangeSizesAreClampedAsWin32Does) {
  // The width is far above the 16-bit range and the height is negative. Creation still has to
  // succeed, with the width cut to 32767 and the height raised to 0.
  HWND w = CreateWindowExW(0, RecordingClass(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 1 << 30, -5,
                           nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 32767);
  EXPECT_EQ(r.bottom - r.top, 0);
  // The same limits hold for a later change: the left edge stops at -32768 and the size at 32767.
  ASSERT_TRUE(
      SetWindowPos(w, nullptr, -(1 << 30), 0, 1 << 20, 1 << 20, SWP_NOZORDER | SWP_NOACTIVATE));
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, -32768);
  EXPECT_EQ(r.right - r.left, 32767);
  Pump();  // paints a huge window without trouble
  EXPECT_TRUE(DestroyWindow(w));
}

TEST_F(WindowPos, WmWindowPosChangingCanVetoOrAlterTheChange) {
  HWND w = MakeTopLevel(100, 100, 50, 50);
  // The hook edits the WINDOWPOS in place and returns false, so default handling still runs on the
  // altered structure. Of the request 5,5 with 60 x 60, the position is dropped and the width
  // becomes 77, while the height of 60 goes through.
  recorder().hook = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_WINDOWPOSCHANGING) {
      auto* pos = reinterpret_cast<WINDOWPOS*>(l);
      pos->flags |= SWP_NOMOVE;
      pos->cx = 77;
    }
    return false;
  };
  SetWindowPos(w, nullptr, 5, 5, 60, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.right - r.left, 77);
  EXPECT_EQ(r.bottom - r.top, 60);
  recorder().Clear();
  // The hook is still installed here. SWP_NOSENDCHANGING keeps the message from being sent, so the
  // hook gets no chance to alter the request.
  SetWindowPos(w, nullptr, 5, 5, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
  EXPECT_EQ(recorder().MessagesOf(w, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}),
            (std::vector<UINT>{WM_WINDOWPOSCHANGED}));
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 5) << "no WM_WINDOWPOSCHANGING, no veto";
}

TEST_F(WindowPos, ZOrderAmongSiblingsFollowsInsertAfter) {
  HWND parent = MakeTopLevel(0, 0, 100, 100);
  HWND a = MakeChild(parent, 1, 0, 0, 10, 10);
  HWND b = MakeChild(parent, 2, 0, 0, 10, 10);
  HWND c = MakeChild(parent, 3, 0, 0, 10, 10);
  // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so the list runs from top
  // to bottom.
  auto order = [&] {
    std::vector<HWND> list;
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) list.push_back(h);
    return list;
  };
  const UINT keep = SWP_NOMOVE | SWP_NOSIZE;
  // New children go below their existing siblings, so the order before this call is a, b, c.
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, keep);
  EXPECT_EQ(order(), (std::vector<HWND>{c, a, b}));
  SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, keep);
  EXPECT_EQ(order(), (std::vector<HWND>{a, b, c}));
  // The second argument names the window that will lie directly above the moved one: a goes just
  // under b, which turns a, b, c into b, a, c.
  SetWindowPos(a, b, 0, 0, 0, 0, keep);
  EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
  // With SWP_NOZORDER the insert-after argument is ignored, so HWND_TOP has no effect.
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, keep | SWP_NOZORDER);
  EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
  // The topmost child takes the point where siblings overlap.
  POINT p{5, 5};
  // All three children cover 0,0 to 10,10, so the answer depends on z-order alone.
  EXPECT_EQ(ChildWindowFromPoint(parent, p), b);
}

TEST_F(WindowPos, TopmostWindowsStayAboveTheOthers) {
  HWND normal = MakeTopLevel(0, 0, 50, 50);
  HWND topmost = MakeTopLevel(0, 0, 50, 50, WS_POPUP | WS_VISIBLE, 0, WS_EX_TOPMOST);
  // This window is created last, yet it must go below the topmost one: a new ordinary window
  // reaches the top of the ordinary group, not of the whole desktop.
  HWND later = MakeTopLevel(0, 0, 50, 50);
  EXPECT_EQ(GetTopWindow(nullptr), topmost);
  // HWND_TOP raises a window within its own group. The order becomes topmost, normal, later.
  SetWindowPos(normal, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(nullptr), topmost);
  EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), normal);
  SetWindowPos(later, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(nullptr), later);
  EXPECT_TRUE(GetWindowLongPtrW(later, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Losing the topmost state puts the window at the head of the ordinary group, giving topmost,
  // later, normal. The last check of this test starts from that order.
  SetWindowPos(later, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(GetWindowLongPtrW(later, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetTopWindow(nullptr), topmost);
  POINT p{10, 10};
  EXPECT_EQ(WindowFromPoint(p), topmost);
  ASSERT_EQ(GetWindow(later, GW_HWNDNEXT), normal);
  SetWindowPos(normal, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(later, GW_HWNDNEXT), normal)
      << "HWND_NOTOPMOST leaves a window that is not topmost where it is";
}

TEST_F(WindowPos, ShowAndHideWindowSendWmShowWindowAndChangeVisibility) {
  HWND w = MakeTopLevel(0, 0, 50, 50, WS_POPUP);
  EXPECT_FALSE(IsWindowVisible(w));
  recorder().Clear();
  // ShowWindow returns whether the window was visible before the call, not whether the call
  // succeeded. The results here therefore run false, true, false, and the second hide changes
  // nothing and sends no WM_SHOWWINDOW, which leaves two in the log.
  EXPECT_FALSE(ShowWindow(w, SW_SHOWNA));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_NE(GetActiveWindow(), w) << "SW_SHOWNA does not activate";
  EXPECT_TRUE(platform::headless::StateOf(w).visible);
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(ShowWindow(w, SW_HIDE));
  EXPECT_EQ(recorder().MessagesOf(w, {WM_SHOWWINDOW}),
            (std::vector<UINT>{WM_SHOWWINDOW, WM_SHOWWINDOW}));
  EXPECT_FALSE(platform::headless::StateOf(w).visible);
  ShowWindow(w, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), w);
  HWND child = MakeChild(w, 1, 0, 0, 10, 10, WS_CHILD);
  EXPECT_FALSE(IsWindowVisible(child));
  ShowWindow(child, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(child));
  // The child keeps its own visible style. IsWindowVisible also looks at the ancestors, and that
  // is why its answer changes.
  ShowWindow(w, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(child)) << "a child of a hidden window is not visible";
}

TEST_F(WindowPos, ShowingATopLevelWindowActivatesAndFocusesItBeforeWmWindowPosChanged) {
  HWND w = MakeTopLevel(0, 0, 50, 50, WS_POPUP);
  recorder().Clear();
  ShowWindow(w, SW_SHOW);
  const std::vector<UINT> wanted{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_NCACTIVATE,
                                 WM_ACTIVATE,   WM_SETFOCUS,          WM_WINDOWPOSCHANGED};
  // The list serves both as filter and as expected result, so a message that is missing, repeated
  // or out of order fails the comparison.
  EXPECT_EQ(recorder().MessagesOf(w, wanted), wanted);
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
}

TEST_F(WindowPos, MinimizeMaximizeAndRestoreReportTheirSizeTypes) {
  HWND w = MakeTopLevel(100, 100, 300, 200, WS_POPUP | WS_VISIBLE | WS_THICKFRAME);
  // The work area is asked for rather than written as numbers, so the checks below hold whatever
  // part of the screen is reserved.
  const RECT work = [] {
    RECT r;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
  }();
  // Finds the latest WM_SIZE of the window, or null. The pointer refers into the log and is
  // invalid once the log grows or is cleared, so the lambda is called afresh for each check.
  auto last_size = [&]() -> const Record* {
    const Record* found = nullptr;
    for (const Record& r : recorder().log)
      if (r.hwnd == w && r.message == WM_SIZE) found = &r;
    return found;
  };
  recorder().Clear();
  ShowWindow(w, SW_MAXIMIZE);
  ASSERT_NE(last_size(), nullptr);
  EXPECT_EQ(last_size()->wparam, static_cast<WPARAM>(SIZE_MAXIMIZED));
  // WM_SIZE reports the client area, so the client area itself has to fill the work area.
  EXPECT_EQ(LOWORD(last_size()->lparam), work.right - work.left);
  EXPECT_EQ(HIWORD(last_size()->lparam), work.bottom - work.top);
  EXPECT_TRUE(IsZoomed(w));
  EXPECT_TRUE(platform::headless::StateOf(w).maximized);
  // Clearing before each step keeps an earlier WM_SIZE from satisfying the next check.
  recorder().Clear();
  ShowWindow(w, SW_MINIMIZE);
  ASSERT_NE(last_size(), nullptr);
  EXPECT_EQ(last_size()->wparam, static_cast<WPARAM>(SIZE_MINIMIZED));
  EXPECT_EQ(last_size()->lparam, 0) << "a minimised window has no client area";
  EXPECT_TRUE(IsIconic(w));
  EXPECT_FALSE(IsZoomed(w));
  recorder().Clear();
  // Two restores are needed to get back: the first returns from minimised to maximised, the second
  // to the original rectangle. The log is not cleared between them, so last_size() then finds the
  // message of the second.
  ShowWindow(w, SW_RESTORE);
  EXPECT_TRUE(IsZoomed(w)) << "restoring a window minimised from maximised maximises it";
  ShowWindow(w, SW_RESTORE);
  ASSERT_NE(last_size(), nullptr);
  EXPECT_EQ(last_size()->wparam, static_cast<WPARAM>(SIZE_RESTORED));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_FALSE(IsIconic(w));
  EXPECT_FALSE(IsZoomed(w));
}

TEST_F(WindowPos, DefWindowProcCarriesOutSystemCommandsIgnoringTheLowBits) {
  struct Case {
    WPARAM command;
    bool iconic;
    bool zoomed;
  };
  HWND w = MakeTopLevel(100, 100, 300, 200);
  // The low four bits of a system command belong to the system and have to be masked off before
  // comparing. The commands run in sequence on one window, so each restore undoes the state set
  // just before it.
  for (const Case c : {Case{SC_MAXIMIZE | 2, false, true}, Case{SC_RESTORE | 2, false, false},
                       Case{SC_MINIMIZE | 2, true, false}, Case{SC_RESTORE | 0xF, false, false}}) {
    SendMessageW(w, WM_SYSCOMMAND, c.command, 0);
    EXPECT_EQ(IsIconic(w) != 0, c.iconic) << std::hex << c.command;
    EXPECT_EQ(IsZoomed(w) != 0, c.zoomed) << std::hex << c.command;
  }
  recorder().Clear();
  SendMessageW(w, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
  EXPECT_TRUE(platform::headless::StateOf(w).moving) << "the desktop moves the window";
  // Returning true keeps WM_CLOSE away from DefWindowProcW, whose default handling would destroy
  // the window.
  recorder().hook = [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) { return m == WM_CLOSE; };
  SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE | 3, 0);
  EXPECT_EQ(recorder().MessagesOf(w, {WM_CLOSE}).size(), 1u);
  EXPECT_TRUE(IsWindow(w)) << "a WM_CLOSE the window handles itself does not destroy it";
  recorder().hook = nullptr;
  SendMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w)) << "DefWindowProcW destroys on WM_CLOSE";
}

TEST_F(WindowPos, CoordinatesMapBetweenClientAreasAndTheScreen) {
  HWND top = MakeTopLevel(100, 50, 300, 200);
  HWND child =
      CreateWindowExW(WS_EX_CLIENTEDGE, RecordingClass(), u"", WS_CHILD | WS_VISIBLE | WS_BORDER,
                      20, 30, 100, 80, top, nullptr, nullptr, nullptr);
  RECT client;
  GetClientRect(child, &client);
  // The frame takes 3 pixels on each side, leaving 94 of 100 across and 74 of 80 down.
  EXPECT_EQ(client.right, 100 - 6) << "client edge 2 + border 1 on each side";
  EXPECT_EQ(client.bottom, 80 - 6);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  // Sums the parent's position, the child's position and the child's frame: 123 across and 83
  // down. Going back into the parent's client area takes off 100 and 50, which gives 23 and 33.
  EXPECT_EQ(p.x, 100 + 20 + 3);
  EXPECT_EQ(p.y, 50 + 30 + 3);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 23);
  EXPECT_EQ(p.y, 33);
  POINT pts[2] = {{0, 0}, {10, 10}};
  MapWindowPoints(child, top, pts, 2);
  EXPECT_EQ(pts[1].x, 33);
  EXPECT_EQ(pts[1].y, 43);
  // The reverse calculation: a client width of 94 plus the 6 pixels of frame gives back the window
  // width of 100.
  RECT adjusted{0, 0, 94, 74};
  AdjustWindowRectEx(&adjusted, WS_CHILD | WS_BORDER, FALSE, WS_EX_CLIENTEDGE);
  EXPECT_EQ(adjusted.right - adjusted.left, 100);
  // The child covers 120 to 220 across and 80 to 160 down on the screen. The second point is
  // inside the parent but left of and above the child, the third outside both.
  EXPECT_EQ(WindowFromPoint(POINT{150, 100}), child);
  EXPECT_EQ(WindowFromPoint(POINT{105, 55}), top);
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);
  EnableWindow(child, FALSE);
  EXPECT_EQ(WindowFromPoint(POINT{150, 100}), top) << "disabled children are passed over";
}

TEST_F(WindowPos, MonitorAndWorkAreaAreTheHeadlessScreen) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 800);
  RECT work;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_LT(work.bottom - work.top, 800);
  HWND w = MakeTopLevel(10, 10, 100, 100);
  HMONITOR m = MonitorFromWindow(w, MONITOR_DEFAULTTONULL);
  ASSERT_NE(m, nullptr);
  MONITORINFO info{};
  // GetMonitorInfoW requires cbSize to be set before the call, since it tells which structure was
  // passed.
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(m, &info));
  EXPECT_EQ(info.rcMonitor.right, 1280);
  EXPECT_EQ(info.rcWork.bottom, work.bottom);
  EXPECT_EQ(info.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
  // The point lies off the screen, so the flag decides the answer: null, or the nearest monitor.
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONEAREST), m);
}

TEST_F(WindowPos, TheWindowOwnsItsRegionAndHitTestingRespectsIt) {
  HWND w = MakeTopLevel(100, 100, 50, 50);
  HRGN first = CreateRectRgn(0, 0, 50, 50);
  // On success the system takes over the region, and the caller must no longer use or delete the
  // handle. Setting another region deletes the previous one.
  ASSERT_TRUE(SetWindowRgn(w, first, FALSE));
  HRGN second = CreateRectRgn(10, 10, 40, 40);
  ASSERT_TRUE(SetWindowRgn(w, second, TRUE));
  EXPECT_FALSE(DeleteObject(first)) << "the old region was deleted by SetWindowRgn";
  EXPECT_TRUE(platform::headless::StateOf(w).has_shape);
  // A region is relative to the window's top left corner. The screen point 102,102 is 2,2 in the
  // window and outside 10 to 40, while 120,120 is 20,20 and inside.
  EXPECT_EQ(WindowFromPoint(POINT{102, 102}), nullptr) << "outside the shape";
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), w);
  // GetWindowRgn copies into a region that must already exist. The copy stays with the caller,
  // which is why it is deleted here and the other two are not.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(w, copy), SIMPLEREGION);
  RECT box;
  GetRgnBox(copy, &box);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.right, 40);
  DeleteObject(copy);
  DestroyWindow(w);
  EXPECT_FALSE(DeleteObject(second)) << "destroying the window deleted its region";
}

}  // namespace
}  // namespace window_tests
