// What a frameless skinned dialog relies on: the client area its WM_NCCALCSIZE gives, the
// maximised geometry its WM_GETMINMAXINFO gives, a shaped outline, and a modal loop that a
// posted WM_NULL wakes to see its end flag.
#include "window_test_support.h"

namespace window_tests {
namespace {

// Plays the part of a skinned dialog by answering a few messages in the recorder's hook and
// leaving the others to pass on. The tests steer the hook through two members: reserved_top shapes
// the next WM_NCCALCSIZE answer, and end is set by WM_USER and polled by the modal loop. The
// remaining checks read back what the window system made of those answers, as rectangles, hit
// tests, pixels and queued messages.
class FramelessDialog : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    recorder().hook = [this](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      // Only a nonzero wParam makes lParam point to NCCALCSIZE_PARAMS; with zero it is a plain
      // RECT and the cast would not fit.
      if (m == WM_NCCALCSIZE && w) {
        // The whole window is client area, except what the test asks to reserve.
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(l);
        // rgrc[0] arrives as the window rectangle and is read back as the client rectangle, so
        // leaving it alone means no frame.
        params->rgrc[0].top += reserved_top;
        *r = 0;
        return true;
      }
      if (m == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(l);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTONULL), &monitor);
        const RECT& work = monitor.rcWork;
        // The maximised position is relative to the monitor, so the monitor's origin is subtracted
        // before stepping one pixel out.
        info->ptMaxPosition =
            POINT{work.left - monitor.rcMonitor.left - 1, work.top - monitor.rcMonitor.top - 1};
        // Two extra pixels give one on each side: a work area 1000 wide starting at 0 gives a
        // window from -1 to 1001.
        info->ptMaxSize = POINT{work.right - work.left + 2, work.bottom - work.top + 2};
        info->ptMaxTrackSize = info->ptMaxSize;
        *r = 0;
        return true;
      }
      if (m == WM_USER) {  // a click that ends the run
        end = true;
        PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
        return true;
      }
      return false;
    };
  }
  LONG reserved_top = 0;
  bool end = false;
};

TEST_F(FramelessDialog, ClientAreaIsWhatWmNcCalcSizeLeaves) {
  HWND w = MakeTopLevel(0, 0, 10, 10, WS_POPUP | WS_SYSMENU);
  MoveWindow(w, 0, 0, 320, 200, FALSE);
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 200);
  reserved_top = 20;
  // The size does not change here, so SWP_FRAMECHANGED is what makes the window ask for its client
  // area again: 200 - 20 = 180.
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  GetClientRect(w, &client);
  EXPECT_EQ(client.bottom, 180);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  EXPECT_EQ(origin.y, 20);
}

TEST_F(FramelessDialog, MaximisingCoversTheWorkAreaWithOnePixelToSpare) {
  HWND w = MakeTopLevel(100, 100, 320, 200, WS_POPUP | WS_SYSMENU | WS_VISIBLE);
  SendMessageW(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, work.left - 1);
  EXPECT_EQ(r.top, work.top - 1);
  EXPECT_EQ(r.right, work.right + 1);
  EXPECT_EQ(r.bottom, work.bottom + 1);
  SendMessageW(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right - r.left, 320);
}

TEST_F(FramelessDialog, AStaircaseOutlineShapesHitTestingAndPainting) {
  HWND w = MakeTopLevel(100, 100, 20, 20);
  HRGN outline = CreateRectRgn(0, 2, 20, 18);
  HRGN piece = CreateRectRgn(2, 0, 18, 20);
  // The union of a 20 x 16 and a 16 x 20 rectangle leaves a 2 x 2 notch at each corner.
  CombineRgn(outline, outline, piece, RGN_OR);
  DeleteObject(piece);
  // The window owns the region from here on, so only piece is deleted by the test.
  SetWindowRgn(w, outline, FALSE);
  EXPECT_EQ(WindowFromPoint(POINT{100, 100}), nullptr) << "the cut corner";
  EXPECT_EQ(WindowFromPoint(POINT{110, 100}), w);
  HDC dc = GetDC(w);
  RECT all{0, 0, 20, 20};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(w, dc);
  platform::headless::Picture picture;
  ASSERT_TRUE(platform::headless::ReadPixels(w, &picture));
  EXPECT_EQ(picture.At(10, 10) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(picture.At(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "nothing drawn outside the outline";
}

TEST_F(FramelessDialog, AModalLoopEndsWhenAPostedNullMessageShowsTheEndFlag) {
  HWND w = MakeTopLevel(0, 0, 50, 50);
  PostMessageW(w, WM_USER, 0, 0);
  MSG msg;
  int dispatched = 0;
  while (!end) {
    // Peeking without removal lets the loop notice WM_QUIT and leave while the message is still
    // queued for an outer loop.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    if (msg.message == WM_QUIT || !IsWindow(w)) break;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // An error returns -1, which counts as true, so it has to be told apart before the message is
    // dispatched.
    if (got == -1) continue;
    if (!got) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++dispatched;
  }
  EXPECT_TRUE(end);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_NULL)) << "the wake-up stays for the next loop";
  // A WM_QUIT posted during the run is left for the caller's loop.
  PostQuitMessage(3);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
}

}  // namespace
}  // namespace window_tests
