// The program itself on a private X server, without a window manager: one copy runs at a
// time whatever the second copy's environment, a minimised window comes back when a second
// copy starts, the window says what it is to the desktop, typing goes to the password box
// at once, and the close button ends it with exit code 0 and takes the written-out query
// library away.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/tests/x11/xvfb_server.h"
#include "tests/support/test_environment.h"

// After gtest: Xlib's macros clash with gtest's names.
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kTitle = "Qelmor口令安全在线验证工具";

// Waits until `done` holds, at most five seconds.
template <class Condition>
bool WaitFor(Condition done) {
  for (int i = 0; i < 100; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

class ProgramOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testsupport::IsolateTestEnvironment();
    if (!x11test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is missing";
    std::string why;
    if (!server_.Start(&why)) GTEST_SKIP() << why;
    setenv("CHECKPASS_SERVER", "127.0.0.1:9", 1);
    // The program leaves its query object to the end of the process, as it leaves the
    // library loaded after a system close; a leak checker in the children would turn that
    // into a failing exit code.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0").c_str(),
           1);
    peer_ = std::make_unique<x11test::Peer>();
  }

  // Starts the first copy and waits until its window is on the screen.
  void StartFirst() {
    first_ = std::make_unique<x11test::Child>(std::vector<std::string>{CHECKPASS_PROGRAM});
    ASSERT_TRUE(WaitFor([&] { return (window_ = peer_->FindByTitle(kTitle)) != 0; }))
        << "the first copy makes no window";
    // The X window carries its title from creation on, before the dialog has set itself up
    // and is shown: wait until it is on the screen.
    ASSERT_TRUE(WaitFor([&] { return peer_->Viewable(window_); }))
        << "the first copy shows no window";
    ASSERT_TRUE(peer_->Geometry(window_, &x_, &y_, &width_, &height_));
  }

  int RunSecond(const x11test::ChildOptions& options = {}) {
    int code = -1;
    x11test::Child second({CHECKPASS_PROGRAM}, options);
    EXPECT_TRUE(WaitFor([&] { return second.Finished(&code); })) << "the second copy runs on";
    return code;
  }

  void ClickAt(int dx, int dy) {
    const std::string at[] = {std::to_string(x_ + dx), std::to_string(y_ + dy)};
    EXPECT_EQ(x11test::RunToEnd({"xdotool", "mousemove", at[0], at[1]}), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(x11test::RunToEnd({"xdotool", "click", "1"}), 0);
  }

  // The close button sits 33 pixels from the right edge, two below the top, 28 wide.
  void CloseByButton() {
    ClickAt(width_ - 33 + 14, 12);
    int code = -1;
    ASSERT_TRUE(WaitFor([&] { return first_->Finished(&code); })) << "the close button did nothing";
    EXPECT_EQ(code, 0);
  }

  fs::path LibraryFile() const {
    // Without an XDG templates folder the library goes to the program's own one.
    return fs::path(std::getenv("XDG_DATA_HOME")) / "checkpass/Templates/cloudsdk.dll";
  }

  std::string root_;
  x11test::XvfbServer server_;
  std::unique_ptr<x11test::Peer> peer_;
  std::unique_ptr<x11test::Child> first_;
  Window window_ = 0;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

TEST_F(ProgramOnX11, SecondCopyExitsAndTheCloseButtonEndsTheFirst) {
  StartFirst();
  EXPECT_TRUE(fs::exists(LibraryFile()));
  EXPECT_EQ(RunSecond(), 0);
  int code = -1;
  EXPECT_FALSE(first_->Finished(&code));
  EXPECT_EQ(width_, 320);
  EXPECT_EQ(height_, 200);
  CloseByButton();
  EXPECT_FALSE(fs::exists(LibraryFile()));
}

// su -, sudo -u and cron give the same user another environment: the second copy still finds
// the first one's lock, hands over and leaves the library file the first has mapped alone.
TEST_F(ProgramOnX11, ACopyWithAnotherEnvironmentFindsTheFirstAndLeavesItsLibraryAlone) {
  StartFirst();
  struct stat before {};
  ASSERT_EQ(::stat(LibraryFile().c_str(), &before), 0);
  const fs::path elsewhere = fs::path(root_) / "elsewhere";
  fs::create_directories(elsewhere);
  x11test::ChildOptions options;
  options.environment = {{"XDG_RUNTIME_DIR", std::nullopt},
                         {"TMPDIR", elsewhere.string()},
                         {"LANG", "C"},
                         {"LC_ALL", std::nullopt}};
  EXPECT_EQ(RunSecond(options), 0);
  int code = -1;
  EXPECT_FALSE(first_->Finished(&code)) << "the first copy ended";
  struct stat after {};
  ASSERT_EQ(::stat(LibraryFile().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  CloseByButton();
}

// Without a window manager the minimise button takes the window off the screen; a second copy
// brings it back.
TEST_F(ProgramOnX11, AMinimisedWindowComesBackWhenASecondCopyStarts) {
  StartFirst();
  ClickAt(width_ - 61 + 14, 12);  // the minimise button
  ASSERT_TRUE(WaitFor([&] { return !peer_->Viewable(window_); })) << "not minimised";
  EXPECT_EQ(RunSecond(), 0);
  EXPECT_TRUE(WaitFor([&] { return peer_->Viewable(window_); })) << "not brought back";
  CloseByButton();
}

// The desktop sees a program of a stable name and a fixed size; typing goes to the password
// box before anything is clicked, so the digest box fills in.
TEST_F(ProgramOnX11, TheWindowNamesItsProgramKeepsItsSizeAndTakesTypingAtOnce) {
  StartFirst();
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(peer_->display(), window_, &hint));
  EXPECT_STREQ(hint.res_name, "checkpass");
  EXPECT_STREQ(hint.res_class, "Checkpass");
  XFree(hint.res_name);
  XFree(hint.res_class);
  XSizeHints size{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(peer_->display(), window_, &size, &supplied));
  EXPECT_EQ(size.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
  EXPECT_EQ(size.min_width, 320);
  EXPECT_EQ(size.max_width, 320);
  EXPECT_EQ(size.min_height, 200);
  EXPECT_EQ(size.max_height, 200);
  EXPECT_EQ(peer_->Cardinals(window_, "_NET_WM_PID").size(), 1u);
  XTextProperty machine{};
  ASSERT_TRUE(XGetWMClientMachine(peer_->display(), window_, &machine));
  XFree(machine.value);

  // Dark pixels in the digest box (at 51,77 in the window, 250 x 12), once it is painted
  // white: -1 before.
  auto digest_ink = [&] {
    int w = 0, h = 0;
    const std::vector<std::uint32_t> pixels = peer_->Grab(window_, &w, &h);
    int dark = 0, paper = 0;
    for (int y = 77; y < 89 && y < h; ++y)
      for (int x = 51; x < 301 && x < w; ++x) {
        const std::uint32_t green = (pixels[static_cast<size_t>(y) * w + x] >> 8) & 0xFF;
        dark += green < 100;
        paper += green > 240;
      }
    return paper > 2000 ? dark : -1;
  };
  EXPECT_TRUE(WaitFor([&] { return digest_ink() == 0; })) << "no empty digest box shows";
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "type", "--delay", "30", "abc"}), 0);
  EXPECT_TRUE(WaitFor([&] { return digest_ink() > 50; })) << "the typing went nowhere";
  CloseByButton();
}

}  // namespace
