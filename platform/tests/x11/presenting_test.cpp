// What the screen shows of a window is what its surface holds, also after another window
// covered part of it (exposure is answered from the surface without painting again).
#include "x11_test_support.h"

#include <unistd.h>

namespace x11test {
namespace {

constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// A window painted red on the left half, blue on the right, with a green square at 20,20.
LRESULT CALLBACK PatternProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    Log().push_back(Logged{hwnd, message, wparam, lparam});
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    RECT left = client, right = client, square{20, 20, 60, 60};
    left.right = right.left = client.right / 2;
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255)),
           green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &left, red);
    FillRect(dc, &right, blue);
    FillRect(dc, &square, green);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(green);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

class PresentingTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped()) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PatternProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"X11PatternWindow";
    RegisterClassExW(&wc);
    hwnd_ = CreateWindowExW(WS_EX_APPWINDOW, u"X11PatternWindow", u"pattern window", WS_POPUP, 200,
                            150, 240, 120, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    windows_.push_back(hwnd_);
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    window_ = XWindowOf(peer_, "pattern window");
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(PumpUntil([&] { return peer_.Viewable(window_); }));
  }
  void ExpectPattern() {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    // The pictures arrive asynchronously; wait for the first full one.
    PumpUntil([&] {
      pixels = peer_.Grab(window_, &width, &height);
      return width == 240 && pixels[static_cast<size_t>(60) * width + 200] == kBlue &&
             pixels[static_cast<size_t>(100) * width + 10] == kRed;
    });
    ASSERT_EQ(width, 240);
    ASSERT_EQ(height, 120);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
    struct Probe {
      int x, y;
      std::uint32_t colour;
    };
    const Probe probes[] = {{0, 0, kRed},     {119, 119, kRed}, {120, 0, kBlue}, {239, 119, kBlue},
                            {20, 20, kGreen}, {59, 59, kGreen}, {60, 60, kRed},  {19, 40, kRed}};
    for (const Probe& p : probes) {
      SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
      EXPECT_EQ(at(p.x, p.y), p.colour);
    }
  }
  Peer peer_;
  HWND hwnd_ = nullptr;
  Window window_ = 0;
};

TEST_F(PresentingTest, ScreenShowsTheSurface) {
  ExpectPattern();
}

TEST_F(PresentingTest, UncoveredPartsComeBackWithoutPainting) {
  ExpectPattern();
  Log().clear();
  // Another client's window over the middle, then gone: the server asks for the area again.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0xFFFFFF;
  Window cover =
      XCreateWindow(peer_.display(), peer_.root(), 250, 170, 120, 60, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(peer_.display(), cover);
  XSync(peer_.display(), False);
  int width = 0, height = 0;
  std::vector<std::uint32_t> covered;
  ASSERT_TRUE(PumpUntil([&] {
    covered = peer_.Grab(window_, &width, &height);
    return covered[static_cast<size_t>(40) * width + 100] == 0xFFFFFF;
  }));
  XDestroyWindow(peer_.display(), cover);
  XSync(peer_.display(), False);
  ExpectPattern();
  EXPECT_TRUE(Filtered({WM_PAINT}).empty());
}

TEST_F(PresentingTest, InvalidatedAreaIsPaintedAndPushed) {
  ExpectPattern();
  // Repainted in other colours: only what the program drew this time shows.
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                      if (m == WM_PAINT) {
                        PAINTSTRUCT ps;
                        HDC dc = BeginPaint(h, &ps);
                        HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
                        FillRect(dc, &ps.rcPaint, brush);
                        DeleteObject(brush);
                        EndPaint(h, &ps);
                        return 0;
                      }
                      return DefWindowProcW(h, m, w, l);
                    }));
  RECT part{0, 0, 40, 40};
  InvalidateRect(hwnd_, &part, FALSE);
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(PumpUntil([&] {
    pixels = peer_.Grab(window_, &width, &height);
    return pixels[5] == kGreen;
  }));
  EXPECT_EQ(pixels[static_cast<size_t>(50) * width + 50], kGreen);  // the old square
  EXPECT_EQ(pixels[static_cast<size_t>(100) * width + 10], kRed);
  EXPECT_EQ(pixels[static_cast<size_t>(100) * width + 200], kBlue);
}

TEST_F(PresentingTest, ResizedWindowShowsItsNewPicture) {
  ExpectPattern();
  // Larger and then smaller: the surface's memory is made anew each time, and what the
  // server shows must come from the new memory.
  const SIZE sizes[] = {{320, 180}, {160, 90}};
  for (const SIZE& size : sizes) {
    SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
    SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    InvalidateRect(hwnd_, nullptr, FALSE);
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
    ASSERT_TRUE(PumpUntil([&] {
      pixels = peer_.Grab(window_, &width, &height);
      return width == size.cx && height == size.cy && at(size.cx - 1, size.cy - 1) == kBlue &&
             at(0, size.cy - 1) == kRed;
    }));
    EXPECT_EQ(at(size.cx / 2 - 1, 0), kRed);
    EXPECT_EQ(at(size.cx / 2, 0), kBlue);
    EXPECT_EQ(at(20, 20), kGreen);
  }
}

}  // namespace
}  // namespace x11test

namespace x11test {
namespace {

// The same pictures through plain XPutImage requests, as for a remote display: the
// presenting tests again in a process of their own (its own Xvfb) with shared memory off.
TEST(PresentingWithoutSharedMemoryTest, PlainRequestsShowTheSurfaceToo) {
  if (!ServerProblem().empty()) GTEST_SKIP() << ServerProblem();
  std::string output;
  const int code = RunToEnd({"sh", "-c",
                             "CHECKPASS_X11_NO_SHM=1 /proc/" + std::to_string(getpid()) +
                                 "/exe --gtest_filter='PresentingTest.*' 2>&1"},
                            &output, 30000);
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 4 tests"), std::string::npos) << output;
}

}  // namespace
}  // namespace x11test
