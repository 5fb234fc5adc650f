// Top-level windows at a desktop scale (CHECKPASS_SCALE in two builds of these tests, one
// of them under openbox, the X resource Xft.dpi in the third): the X window has the scaled size,
// position and shape and shows the surface enlarged, while the program keeps its own pixels: window
// rectangles, mouse positions, the screen and the work area.
#include <cstdlib>
#include <string>

#include "gdi/device_scale.h"
#include "x11_test_support.h"

// After gtest (in the support header): Xlib's macros clash with gtest's names.
#include <X11/Xatom.h>

namespace x11test {
namespace {

#if defined(SCALE_FROM_VARIABLE)
constexpr double kFactor = 2.0;
void ChooseScale(Peer&) {
  setenv("CHECKPASS_SCALE", "2", 1);
}
#else
constexpr double kFactor = 1.5;
void ChooseScale(Peer& peer) {
  unsetenv("CHECKPASS_SCALE");
  unsetenv("GDK_SCALE");
  const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t144\n";
  XChangeProperty(peer.display(), peer.root(), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  XSync(peer.display(), False);
}
#endif

const platform::gdi::DeviceScale kScale(kFactor);

int Device(int program) {
  return kScale.ToDevice(program);
}

class ScaledWindowTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped()) return;
    if (!HaveProgram("xdotool")) GTEST_SKIP() << "skipped: xdotool is not installed";
    // Before the first window: the backend reads the scale when it opens the display.
    static bool chosen = false;
    if (!chosen) {
      Peer peer;
      ChooseScale(peer);
      chosen = true;
    }
  }
  // A shown probe at 100,100 (300 x 200 program pixels).
  HWND ShownProbe(const std::u16string& title, Window* window, const ProbeOptions& options = {}) {
    HWND hwnd = Probe(title, options);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    *window = XWindowOf(peer_, std::string(title.begin(), title.end()));
    EXPECT_TRUE(PumpUntil([&] { return peer_.Viewable(*window); }));
    PumpFor(50);
    Log().clear();
    return hwnd;
  }
  Peer peer_;
};

TEST_F(ScaledWindowTest, TheXWindowHasTheScaledGeometryAndShowsTheWholeSurface) {
  Window w = 0;
  HWND hwnd = ShownProbe(u"scaled window", &w);
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(peer_.Geometry(w, &x, &y, &width, &height));
  EXPECT_EQ(x, Device(100));
  EXPECT_EQ(y, Device(100));
  EXPECT_EQ(width, Device(300));
  EXPECT_EQ(height, Device(200));
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 400);
  EXPECT_EQ(r.bottom, 300);
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 300);

  // The probe fills its client area: every device pixel shows the fill.
  int shown_width = 0, shown_height = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(PumpUntil([&] {
    pixels = peer_.Grab(w, &shown_width, &shown_height);
    return !pixels.empty() && pixels.back() == 0x204060u;
  }));
  int other = 0;
  for (std::uint32_t p : pixels) other += p != 0x204060u;
  EXPECT_EQ(other, 0);

  // Moved by the program: placed at the scaled position.
  SetWindowPos(hwnd, nullptr, 201, 51, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_TRUE(PumpUntil([&] {
    return peer_.Geometry(w, &x, &y, &width, &height) && x == Device(201) && y == Device(51);
  }));
  EXPECT_EQ(width, Device(300));
}

// Every device pixel of a program pixel reports that program pixel.
TEST_F(ScaledWindowTest, MousePositionsMapBackToProgramPixels) {
  Window w = 0;
  HWND hwnd = ShownProbe(u"pointer window", &w);
  for (int last_of_pixel = 0; last_of_pixel < 2; ++last_of_pixel) {
    Log().clear();
    const int device_x = last_of_pixel ? Device(151) - 1 : Device(150);
    const int device_y = last_of_pixel ? Device(131) - 1 : Device(130);
    ASSERT_EQ(RunPumping({"xdotool", "mousemove", std::to_string(device_x),
                          std::to_string(device_y), "click", "1"}),
              0);
    ASSERT_TRUE(PumpUntil([] { return !Filtered({WM_LBUTTONUP}).empty(); }));
    bool seen = false;
    for (const Logged& m : Log()) {
      // The second press comes quickly after the first one: a double click.
      if (m.message != WM_LBUTTONDOWN && m.message != WM_LBUTTONDBLCLK) continue;
      seen = true;
      EXPECT_EQ(m.hwnd, hwnd);
      EXPECT_EQ(GET_X_LPARAM(m.lparam), 50) << device_x;
      EXPECT_EQ(GET_Y_LPARAM(m.lparam), 30) << device_y;
    }
    EXPECT_TRUE(seen);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 150);
    EXPECT_EQ(cursor.y, 130);
  }
  // The program puts the pointer on a program pixel: the device shows it there.
  SetCursorPos(120, 110);
  PumpFor(50);
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(peer_.display(), peer_.root(), &root, &child, &root_x, &root_y, &x, &y, &mask);
  EXPECT_EQ(root_x, Device(120));
  EXPECT_EQ(root_y, Device(110));
}

TEST_F(ScaledWindowTest, PressOnTheWindowMovesItWithThePointer) {
  ProbeOptions options;
  options.press_moves = true;
  Window w = 0;
  HWND hwnd = ShownProbe(u"moving window", &w, options);
  const int start_x = Device(150), start_y = Device(120);
  ASSERT_EQ(RunPumping(DragCommand(start_x, start_y, {{30, 20}, {60, 45}})), 0);
  // The pointer moved 60 x 45 device pixels: the program's pixels moved with it.
  const int moved_x = kScale.ToProgram(start_x + 60) - kScale.ToProgram(start_x);
  const int moved_y = kScale.ToProgram(start_y + 45) - kScale.ToProgram(start_y);
  RECT r{};
  ASSERT_TRUE(PumpUntil([&] {
    GetWindowRect(hwnd, &r);
    return r.left == 100 + moved_x && r.top == 100 + moved_y;
  })) << r.left
      << "," << r.top;
  int x = 0, y = 0, width = 0, height = 0;
#ifdef X11_TESTS_UNDER_WINDOW_MANAGER
  // The manager moves the X window by device pixels: the program pixel that holds its corner
  // is where the program has the window.
  const auto placed = [&] { return kScale.ToProgram(x) == r.left && kScale.ToProgram(y) == r.top; };
#else
  const auto placed = [&] { return x == Device(r.left) && y == Device(r.top); };
#endif
  ASSERT_TRUE(PumpUntil([&] { return peer_.Geometry(w, &x, &y, &width, &height) && placed(); }))
      << x << "," << y;
  EXPECT_EQ(width, Device(300));
}

// A rounded outline's staircase: each program pixel's device pixels are all in or all out.
TEST_F(ScaledWindowTest, TheShapeIsCutAtTheScale) {
  Window w = 0;
  HWND hwnd = ShownProbe(u"rounded window", &w);
  HRGN region = CreateRectRgn(0, 2, 300, 198);
  const RECT pieces[] = {{2, 0, 298, 1}, {1, 1, 299, 2}, {1, 198, 299, 199}, {2, 199, 298, 200}};
  for (const RECT& piece : pieces) {
    HRGN part = CreateRectRgn(piece.left, piece.top, piece.right, piece.bottom);
    CombineRgn(region, region, part, RGN_OR);
    DeleteObject(part);
  }
  HRGN kept = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(kept, region, nullptr, RGN_COPY);
  ASSERT_TRUE(SetWindowRgn(hwnd, region, TRUE));
  PumpFor(50);
  const std::vector<XRectangle> shape = peer_.Shape(w);
  ASSERT_FALSE(shape.empty());
  const int corners[][2] = {{0, 0}, {Device(296), 0}, {0, Device(196)}, {Device(296), Device(196)}};
  for (const auto& corner : corners)
    for (int y = corner[1]; y < corner[1] + Device(4); ++y)
      for (int x = corner[0]; x < corner[0] + Device(4); ++x) {
        const bool program_inside = PtInRegion(kept, kScale.ToProgram(x), kScale.ToProgram(y));
        ASSERT_EQ(ShapeHolds(shape, x, y), program_inside) << x << "," << y;
      }
  EXPECT_FALSE(ShapeHolds(shape, 0, 0));
  EXPECT_TRUE(ShapeHolds(shape, Device(150), Device(100)));
  DeleteObject(kept);
}

TEST_F(ScaledWindowTest, TheScreenAndTheWorkAreaAreMeasuredInProgramPixels) {
  Window w = 0;
  ShownProbe(u"metrics window", &w);
  const RECT screen = kScale.InsideProgram(RECT{0, 0, 1280, 800});
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.right);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.bottom);
  // A desktop that keeps a 40-pixel strip at the bottom.
  const long area[4] = {0, 0, 1280, 760};
  XChangeProperty(peer_.display(), peer_.root(), peer_.Intern("_NET_WORKAREA"), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
  XSync(peer_.display(), False);
  const RECT expected = kScale.InsideProgram(RECT{0, 0, 1280, 760});
  RECT work{};
  EXPECT_TRUE(PumpUntil([&] {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work.bottom == expected.bottom;
  })) << work.bottom;
  EXPECT_EQ(work.right, expected.right);
  XDeleteProperty(peer_.display(), peer_.root(), peer_.Intern("_NET_WORKAREA"));
  XSync(peer_.display(), False);
}

}  // namespace
}  // namespace x11test
