// The program at the desktop's scale, chosen by CHECKPASS_SCALE or by the X resource Xft.dpi
// of the test's own server: the window has the scaled size and outline, its text is drawn
// sharp at the scale, the password box takes clicks at its scaled place, and dragging the
// title moves the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/program_on_x11.h"
#include "platform/tests/x11/xvfb_server.h"
#include "tests/support/test_environment.h"

// After gtest: Xlib's macros clash with gtest's names.
#include <X11/Xatom.h>

namespace {

using program_on_x11::Click;
using program_on_x11::MovePointer;
using program_on_x11::TurnOffLeakCheckerOfChildren;

// The window's title in English (the label whose stem is measured is English too).
constexpr const char* kEnglishTitle = "Qelmor Online Password Check";

// A program pixel's first device pixel, as the program's windows are placed.
int Device(double factor, int program) {
  return static_cast<int>(std::floor(program * factor + 0.5));
}

int Luma(std::uint32_t rgb) {
  return static_cast<int>(
      (((rgb >> 16) & 0xFF) * 299 + ((rgb >> 8) & 0xFF) * 587 + (rgb & 0xFF) * 114) / 1000);
}

// The program on a server of its own.
class ScaledProgram {
 public:
  // `resources`: the server's RESOURCE_MANAGER, or null; `variable`: CHECKPASS_SCALE, or null.
  bool StartServer(const char* resources, std::string* why) {
    if (!server_.Start(why)) return false;
    peer_ = std::make_unique<x11test::Peer>();
    if (resources) {
      XChangeProperty(peer_->display(), peer_->root(), XA_RESOURCE_MANAGER, XA_STRING, 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(resources),
                      static_cast<int>(std::string(resources).size()));
      XSync(peer_->display(), False);
    }
    return true;
  }
  bool StartProgram(const char* variable, std::string* why) {
    x11test::ChildOptions options;
    options.environment = {
        {"CHECKPASS_SCALE", variable ? std::optional<std::string>(variable) : std::nullopt},
        {"GDK_SCALE", std::nullopt}};
    options.collect_errors = true;
    program_ =
        std::make_unique<x11test::Child>(std::vector<std::string>{CHECKPASS_PROGRAM}, options);
    if (!x11test::WaitFor([&] { return (window_ = peer_->FindByTitle(kEnglishTitle)) != 0; }) ||
        !x11test::WaitFor([&] { return peer_->Viewable(window_); })) {
      int code = -1;
      *why = "the program shows no window" +
             (program_->Finished(&code) ? " and ended with " + std::to_string(code) : "") + ": " +
             program_->output();
      return false;
    }
    if (!Geometry()) {
      *why = "the window has no geometry";
      return false;
    }
    // Painted once the label left of the password box and the about text show (a loaded
    // machine may take a while).
    const double factor = width_ / 320.0;
    if (!x11test::WaitFor([&] {
          return InkExtent(8, 44, 48, 62, factor) > 0 && InkExtent(12, 104, 300, 156, factor) > 0;
        })) {
      *why = "the window shows no text";
      return false;
    }
    return true;
  }
  bool Geometry() { return peer_->Geometry(window_, &x_, &y_, &width_, &height_); }

  // The widest stretch of dark pixels in a rectangle of program pixels (device pixels wide);
  // 0 for none.
  int InkExtent(int left, int top, int right, int bottom, double factor) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = peer_->Grab(window_, &width, &height);
    int first = width, last = -1;
    for (int y = Device(factor, top); y < Device(factor, bottom) && y < height; ++y)
      for (int x = Device(factor, left); x < Device(factor, right) && x < width; ++x)
        if (Luma(pixels[static_cast<size_t>(y) * width + x]) < 128) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    return last < 0 ? 0 : last - first + 1;
  }

  // How wide a glyph's stem is: the most common width of the first stretch of ink on each
  // row of a rectangle of program pixels (the upright on the left of a label's first
  // letter). Ink is anything visibly darker than the background.
  int StemWidth(int left, int top, int right, int bottom, double factor) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = peer_->Grab(window_, &width, &height);
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
    const int x0 = Device(factor, left), x1 = Device(factor, right);
    const int background = Luma(at(x0, Device(factor, top)));
    std::map<int, int> widths;
    for (int y = Device(factor, top); y < Device(factor, bottom); ++y) {
      int x = x0;
      while (x < x1 && background - Luma(at(x, y)) <= 10) ++x;
      if (x == x1) continue;
      const int start = x;
      while (x < x1 && background - Luma(at(x, y)) > 10) ++x;
      ++widths[x - start];
    }
    int best = 0, seen = 0;
    for (auto [w, count] : widths)
      if (count > seen) best = w, seen = count;
    return best;
  }

  // The device pixels of a rectangle of program pixels.
  std::vector<std::uint32_t> Pixels(int left, int top, int right, int bottom, double factor) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = peer_->Grab(window_, &width, &height);
    std::vector<std::uint32_t> part;
    for (int y = Device(factor, top); y < Device(factor, bottom) && y < height; ++y)
      for (int x = Device(factor, left); x < Device(factor, right) && x < width; ++x)
        part.push_back(pixels[static_cast<size_t>(y) * width + x]);
    return part;
  }

  x11test::Peer& peer() { return *peer_; }
  Window window() const { return window_; }
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;

 private:
  x11test::XvfbServer server_;
  std::unique_ptr<x11test::Peer> peer_;
  std::unique_ptr<x11test::Child> program_;
  Window window_ = 0;
};

// The first letters of the label "Password:" left of the password box, in program pixels.
constexpr int kLabel[4] = {8, 44, 48, 62};

TEST(ProgramAtAScale, WindowTextOutlineClicksAndMovesFollowTheScale) {
  testsupport::IsolateTestEnvironment();
  if (!x11test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is missing";
  setenv("CHECKPASS_SERVER", "127.0.0.1:9", 1);
  setenv("LC_ALL", "en_US.UTF-8", 1);
  TurnOffLeakCheckerOfChildren();

  int stem_at_one = 0;
  {
    ScaledProgram plain;
    std::string why;
    if (!plain.StartServer(nullptr, &why)) GTEST_SKIP() << why;
    ASSERT_TRUE(plain.StartProgram(nullptr, &why)) << why;
    ASSERT_EQ(plain.width_, 320);
    stem_at_one = plain.StemWidth(kLabel[0], kLabel[1], kLabel[2], kLabel[3], 1.0);
    ASSERT_GT(stem_at_one, 0);
  }

  struct Case {
    const char* how;
    const char* variable;
    const char* resources;
    double factor;
    int width, height;
  };
  const Case cases[] = {
      {"CHECKPASS_SCALE=2", "2", nullptr, 2.0, 640, 400},
      {"Xft.dpi 144", nullptr, "Xft.antialias:\t1\nXft.dpi:\t144\n", 1.5, 480, 300},
      {"Xft.dpi 192 and CHECKPASS_SCALE=1.5", "1.5", "Xft.dpi:\t192\n", 1.5, 480, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const double f = c.factor;
    ScaledProgram program;
    std::string why;
    ASSERT_TRUE(program.StartServer(c.resources, &why)) << why;
    ASSERT_TRUE(program.StartProgram(c.variable, &why)) << why;
    EXPECT_EQ(program.width_, c.width);
    EXPECT_EQ(program.height_, c.height);

    // The rounded outline cuts a staircase of program pixels from each corner: (0, 0),
    // (1, 0) and (0, 1) are out, (1, 1), (2, 0) and (0, 2) in, at every device pixel of them.
    const std::vector<XRectangle> shape = program.peer().Shape(program.window());
    ASSERT_FALSE(shape.empty());
    const struct {
      int x, y;
      bool in;
    } staircase[] = {{0, 0, false}, {1, 0, false}, {0, 1, false},
                     {1, 1, true},  {2, 0, true},  {0, 2, true}};
    for (const auto& step : staircase)
      for (int mirror = 0; mirror < 2; ++mirror) {
        // The top-left corner, and the bottom-right one.
        const int px = mirror ? 319 - step.x : step.x, py = mirror ? 199 - step.y : step.y;
        for (int y = Device(f, py); y < Device(f, py + 1); ++y)
          for (int x = Device(f, px); x < Device(f, px + 1); ++x)
            EXPECT_EQ(x11test::ShapeHolds(shape, x, y), step.in)
                << px << "," << py << " at " << x << "," << y;
      }

    // Text is rasterised at the scale, not enlarged: a stem is at most one antialiased
    // pixel wider than the factor times its width at scale 1.
    const int stem = program.StemWidth(kLabel[0], kLabel[1], kLabel[2], kLabel[3], f);
    EXPECT_GT(stem, 0);
    EXPECT_LE(stem, f * stem_at_one + 1) << "at scale 1: " << stem_at_one;

    // A click at the digest box's scaled place takes the focus there: what is typed then
    // is no digest. A click at the password box's scaled place brings it back, and typing
    // there shows the digest.
    const auto digest_ink = [&] { return program.InkExtent(52, 78, 303, 89, f); };
    MovePointer(program.x_ + Device(f, 150), program.y_ + Device(f, 82));
    Click();
    EXPECT_EQ(x11test::RunToEnd({"xdotool", "type", "--delay", "30", "x"}), 0);
    EXPECT_TRUE(x11test::WaitFor([&] { return digest_ink() > 0; })) << "nothing typed shows";
    EXPECT_LT(digest_ink(), Device(f, 20)) << "the click did not reach the digest box";
    MovePointer(program.x_ + Device(f, 150), program.y_ + Device(f, 53));
    Click();
    EXPECT_EQ(x11test::RunToEnd({"xdotool", "type", "--delay", "30", "123456"}), 0);
    EXPECT_TRUE(x11test::WaitFor([&] { return digest_ink() > Device(f, 150); }))
        << "no digest: " << digest_ink();

    // Dragging the title: the window follows the pointer.
    const int start_x = program.x_ + Device(f, 150), start_y = program.y_ + Device(f, 8);
    const int old_x = program.x_, old_y = program.y_;
    ASSERT_EQ(x11test::RunToEnd(x11test::DragCommand(start_x, start_y, {{40, 20}, {90, 60}})), 0);
    EXPECT_TRUE(x11test::WaitFor([&] {
      return program.Geometry() && std::abs(program.x_ - (old_x + 90)) <= std::ceil(f) &&
             std::abs(program.y_ - (old_y + 60)) <= std::ceil(f);
    })) << "the window is at "
        << program.x_ << "," << program.y_ << ", was at " << old_x << "," << old_y;
    EXPECT_EQ(program.width_, c.width);
  }
}

// Typing over the selected password at a scale: the box shows what it shows when the same
// text is typed into a fresh window, with no ghost of the selected asterisks (white on the
// highlight, erased to white, they used to be drawn again over the remembered highlight).
TEST(ProgramAtAScale, TypingOverTheSelectedPasswordLeavesNoGhosts) {
  testsupport::IsolateTestEnvironment();
  if (!x11test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is missing";
  setenv("CHECKPASS_SERVER", "127.0.0.1:9", 1);
  setenv("LC_ALL", "en_US.UTF-8", 1);
  TurnOffLeakCheckerOfChildren();
  constexpr int kBox[4] = {66, 45, 305, 61};  // the password box, in program pixels
  for (const char* scale : {"1.5", "2"}) {
    SCOPED_TRACE(scale);
    const double f = std::stod(scale);
    std::vector<std::uint32_t> shown[2];
    for (int edited = 0; edited < 2; ++edited) {
      ScaledProgram program;
      std::string why;
      if (!program.StartServer(nullptr, &why)) GTEST_SKIP() << why;
      ASSERT_TRUE(program.StartProgram(scale, &why)) << why;
      MovePointer(program.x_ + Device(f, 150), program.y_ + Device(f, 53));
      Click();
      if (edited) {
        // Enter asks, and the verdict selects the password: white asterisks on the highlight.
        EXPECT_EQ(x11test::RunToEnd({"xdotool", "type", "--delay", "30", "password"}), 0);
        EXPECT_EQ(x11test::RunToEnd({"xdotool", "key", "Return"}), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      }
      EXPECT_EQ(x11test::RunToEnd({"xdotool", "type", "--delay", "30", "ab"}), 0);
      // The caret goes to the digest box, so that its blinking is not compared.
      MovePointer(program.x_ + Device(f, 150), program.y_ + Device(f, 82));
      Click();
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      shown[edited] = program.Pixels(kBox[0], kBox[1], kBox[2], kBox[3], f);
    }
    ASSERT_EQ(shown[0].size(), shown[1].size());
    int differing = 0;
    for (size_t i = 0; i < shown[0].size(); ++i) differing += shown[0][i] != shown[1][i];
    EXPECT_EQ(differing, 0) << "pixels of the box differ from the box typed into directly";
  }
}

}  // namespace
