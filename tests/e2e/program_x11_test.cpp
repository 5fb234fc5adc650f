// The program itself on a private X server, without a window manager: one copy runs at a
// time, also when the copies run in different languages or environments, a minimised window
// comes back when a second copy starts, the window says what it is to the desktop, typing
// goes to the password box at once, the close button ends it with exit code 0 and takes the
// written-out query library away, and closing it while a query waits on a service that
// never answers ends it at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/program_on_x11.h"
#include "platform/tests/x11/xvfb_server.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/test_environment.h"

// After gtest: Xlib's macros clash with gtest's names.
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using program_on_x11::Click;
using program_on_x11::kTitle;
using program_on_x11::MovePointer;
using program_on_x11::Region;
using program_on_x11::TurnOffLeakCheckerOfChildren;

// A running copy may dump no core: its core size limit is zero, soft and hard, and it is
// not dumpable (its /proc files then belong to root, which only shows when we are not).
void ExpectNoCoreDumps(int pid) {
  std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
  std::string line;
  bool found = false;
  while (std::getline(limits, line)) {
    if (line.rfind("Max core file size", 0) != 0) continue;
    found = true;
    std::istringstream fields(line.substr(std::strlen("Max core file size")));
    std::string soft, hard;
    fields >> soft >> hard;
    EXPECT_EQ(soft, "0") << line;
    EXPECT_EQ(hard, "0") << line;
  }
  EXPECT_TRUE(found) << "no core limit in /proc/" << pid << "/limits";
  struct stat status {};
  if (::geteuid() != 0 && ::stat(("/proc/" + std::to_string(pid) + "/mem").c_str(), &status) == 0) {
    EXPECT_EQ(status.st_uid, 0u) << "the program is dumpable";
  }
}

TEST(ProgramOnX11, SecondCopyExitsAndTheCloseButtonEndsTheFirst) {
  testsupport::IsolateTestEnvironment();
  x11test::XvfbServer server;
  std::string why;
  if (!x11test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is missing";
  if (!server.Start(&why)) GTEST_SKIP() << why;
  setenv("CHECKPASS_SERVER", "127.0.0.1:9", 1);
  TurnOffLeakCheckerOfChildren();

  // Without an XDG templates folder the library goes to the program's own one. One that an
  // earlier run left there stays until the close button, although nothing typed binds it.
  const std::filesystem::path library =
      std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "checkpass/Templates/cloudsdk.dll";
  std::filesystem::create_directories(library.parent_path());
  std::filesystem::permissions(library.parent_path(), std::filesystem::perms::owner_all);
  std::ofstream(library) << "left by an earlier run";

  // The first copy runs in Chinese, the second in English: its window's title differs
  // from the one the second copy would give its own.
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  x11test::Child first({CHECKPASS_PROGRAM});
  x11test::Peer peer;
  Window window = 0;
  ASSERT_TRUE(x11test::WaitFor([&] { return (window = peer.FindByTitle(kTitle)) != 0; }))
      << "the first copy makes no window";
  // The X window carries its title from creation on, before the dialog has set itself up
  // and is shown: wait until it is on the screen.
  ASSERT_TRUE(x11test::WaitFor([&] { return peer.Viewable(window); }))
      << "the first copy shows no window";
  ExpectNoCoreDumps(first.pid());
  EXPECT_TRUE(std::filesystem::exists(library));

  int code = -1;
  setenv("LC_ALL", "en_US.UTF-8", 1);
  x11test::Child second({CHECKPASS_PROGRAM});
  ASSERT_TRUE(x11test::WaitFor([&] { return second.Finished(&code); }))
      << "the second copy runs on";
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(first.Finished(&code));

  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(peer.Geometry(window, &x, &y, &width, &height));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 200);
  // The close button sits 33 pixels from the right edge, two below the top, 28 wide.
  MovePointer(x + width - 33 + 14, y + 12);
  Click();
  ASSERT_TRUE(x11test::WaitFor([&] { return first.Finished(&code); }))
      << "the close button did nothing";
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(std::filesystem::exists(library));
}

// The query waits on a service that accepts the connection and never answers; the window
// shows the query under way, and either way of closing it ends the program well within the
// query's five-second limit. Run from a folder whose path is far longer than 260
// characters, the program still writes its query library out and asks.
TEST(ProgramOnX11, ClosingDuringAStalledQueryEndsTheProgramAtOnce) {
  const fs::path root = testsupport::IsolateTestEnvironment();
  if (!x11test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is missing";
  TurnOffLeakCheckerOfChildren();
  const fs::path data = std::getenv("XDG_DATA_HOME");
  const fs::path built_library = data / "checkpass/Templates/cloudsdk.dll";
  // A copy outside the build tree writes its library to the per-user module folder; from a
  // path far longer than 260 characters it must still find that folder and ask.
  const fs::path deep_copy = program_on_x11::CopyUnderALongPath(root, CHECKPASS_PROGRAM);
  struct Case {
    const char* how;
    bool close_button;
    std::string program;
    fs::path library;
  };
  const Case cases[] = {
      {"the close button", true, CHECKPASS_PROGRAM, built_library},
      {"the desktop's close", false, CHECKPASS_PROGRAM, built_library},
      {"the desktop's close, run from a path of over 600 characters", false, deep_copy.string(),
       data / "checkpass/module/cloudsdk.dll"},
  };
  for (const Case& c : cases) {
    x11test::XvfbServer server;
    std::string why;
    if (!server.Start(&why)) GTEST_SKIP() << why;
    testsupport::ScriptedResponse stall;
    stall.never_answer = true;
    testsupport::LoopbackHttpServer service(stall);
    setenv("CHECKPASS_SERVER", service.address().c_str(), 1);
    setenv("LC_ALL", "zh_CN.UTF-8", 1);

    x11test::Child program({c.program});
    x11test::Peer peer;
    Window window = 0;
    ASSERT_TRUE(x11test::WaitFor([&] { return (window = peer.FindByTitle(kTitle)) != 0; }))
        << c.how;
    ASSERT_TRUE(x11test::WaitFor([&] { return peer.Viewable(window); })) << c.how;
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(peer.Geometry(window, &x, &y, &width, &height));

    // The query button: 80 x 25 at 90 pixels from the right edge, 5 above the bottom.
    const auto button = [&] {
      return Region(peer, window, width - 90, height - 30, width - 10, height - 5);
    };
    const std::vector<std::uint32_t> button_before = button();
    // Into the password box, then Enter.
    MovePointer(x + 100, y + 53);
    Click();
    EXPECT_EQ(x11test::RunToEnd({"xdotool", "type", "--delay", "20", "abc"}), 0);
    EXPECT_EQ(x11test::RunToEnd({"xdotool", "key", "Return"}), 0);
    ASSERT_TRUE(x11test::WaitFor([&] { return service.connection_count() >= 1; })) << c.how;
    EXPECT_TRUE(x11test::WaitFor([&] { return button() != button_before; }))
        << c.how << ": the window does not show the query under way";

    if (c.close_button) MovePointer(x + width - 33 + 14, y + 12);
    const auto asked = std::chrono::steady_clock::now();
    if (c.close_button)
      Click();
    else
      peer.RequestClose(window);
    int code = -1;
    ASSERT_TRUE(x11test::WaitFor([&] { return program.Finished(&code); }))
        << c.how << " did nothing";
    const auto took = std::chrono::steady_clock::now() - asked;
    std::printf("[  close   ] %s during a stalled query: the program ended after %.0f ms\n", c.how,
                std::chrono::duration<double, std::milli>(took).count());
    EXPECT_LT(took, 2s) << c.how;
    EXPECT_EQ(code, 0) << c.how;
    EXPECT_EQ(fs::exists(c.library), !c.close_button) << c.how;
  }
}

class ProgramCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testsupport::IsolateTestEnvironment();
    if (!x11test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is missing";
    std::string why;
    if (!server_.Start(&why)) GTEST_SKIP() << why;
    setenv("CHECKPASS_SERVER", "127.0.0.1:9", 1);
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    TurnOffLeakCheckerOfChildren();
    peer_ = std::make_unique<x11test::Peer>();
  }

  // Starts the first copy and waits until its window is on the screen.
  void StartFirst() {
    first_ = std::make_unique<x11test::Child>(std::vector<std::string>{CHECKPASS_PROGRAM});
    ASSERT_TRUE(x11test::WaitFor([&] { return (window_ = peer_->FindByTitle(kTitle)) != 0; }))
        << "the first copy makes no window";
    // The X window carries its title from creation on, before the dialog has set itself up
    // and is shown: wait until it is on the screen.
    ASSERT_TRUE(x11test::WaitFor([&] { return peer_->Viewable(window_); }))
        << "the first copy shows no window";
    ASSERT_TRUE(peer_->Geometry(window_, &x_, &y_, &width_, &height_));
  }

  int RunSecond(const x11test::ChildOptions& options = {}) {
    int code = -1;
    x11test::Child second({CHECKPASS_PROGRAM}, options);
    EXPECT_TRUE(x11test::WaitFor([&] { return second.Finished(&code); }))
        << "the second copy runs on";
    return code;
  }

  void ClickAt(int dx, int dy) {
    MovePointer(x_ + dx, y_ + dy);
    Click();
  }

  // The close button sits 33 pixels from the right edge, two below the top, 28 wide.
  void CloseByButton() {
    ClickAt(width_ - 33 + 14, 12);
    int code = -1;
    ASSERT_TRUE(x11test::WaitFor([&] { return first_->Finished(&code); }))
        << "the close button did nothing";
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

// su -, sudo -u and cron give the same user another environment: the second copy still finds
// the first one's lock, hands over and leaves the library file the first has mapped alone.
TEST_F(ProgramCopies, ACopyWithAnotherEnvironmentFindsTheFirstAndLeavesItsLibraryAlone) {
  StartFirst();
  // A typed letter has the first copy write its library out and map it.
  ClickAt(100, 53);
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "type", "a"}), 0);
  ASSERT_TRUE(x11test::WaitFor([&] { return fs::exists(LibraryFile()); }));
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

// A second copy that cannot bring the running window forward says so and exits with 1:
// started on another display, or with no display at all. A lock folder that was named but
// does not exist is refused, not swapped for the usual one.
TEST_F(ProgramCopies, ACopyThatCannotShowTheRunningWindowSaysSoAndExitsWithOne) {
  StartFirst();
  x11test::XvfbServer other;
  const std::string display = std::getenv("DISPLAY");
  std::string why;
  ASSERT_TRUE(other.Start(&why)) << why;
  const std::string other_display = std::getenv("DISPLAY");
  setenv("DISPLAY", display.c_str(), 1);
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    const char* said;
  };
  const Case cases[] = {
      {"another display", {{"DISPLAY", other_display}}, "another copy is running"},
      {"no display", {{"DISPLAY", std::nullopt}}, "another copy is running"},
      {"a missing lock folder",
       {{"CHECKPASS_LOCK_DIR", (fs::path(root_) / "no-such-folder").string()}},
       "CHECKPASS_LOCK_DIR names no private folder"},
  };
  for (const Case& c : cases) {
    x11test::ChildOptions options;
    options.environment = c.environment;
    options.collect_errors = true;
    x11test::Child second({CHECKPASS_PROGRAM}, options);
    int code = -1;
    ASSERT_TRUE(x11test::WaitFor([&] { return second.Finished(&code); })) << c.what;
    EXPECT_EQ(code, 1) << c.what << ": " << second.output();
    EXPECT_NE(second.output().find(c.said), std::string::npos) << c.what << ": " << second.output();
  }
  int code = -1;
  EXPECT_FALSE(first_->Finished(&code)) << "the first copy ended";
  CloseByButton();
}

// Without a window manager the minimise button takes the window off the screen; a second copy
// brings it back.
TEST_F(ProgramCopies, AMinimisedWindowComesBackWhenASecondCopyStarts) {
  StartFirst();
  ClickAt(width_ - 61 + 14, 12);  // the minimise button
  ASSERT_TRUE(x11test::WaitFor([&] { return !peer_->Viewable(window_); })) << "not minimised";
  EXPECT_EQ(RunSecond(), 0);
  EXPECT_TRUE(x11test::WaitFor([&] { return peer_->Viewable(window_); })) << "not brought back";
  CloseByButton();
}

// The desktop sees a program of a stable name and a fixed size; typing goes to the password
// box before anything is clicked, so the digest box fills in.
TEST_F(ProgramCopies, TheWindowNamesItsProgramKeepsItsSizeAndTakesTypingAtOnce) {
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
  EXPECT_TRUE(x11test::WaitFor([&] { return digest_ink() == 0; })) << "no empty digest box shows";
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "type", "--delay", "30", "abc"}), 0);
  EXPECT_TRUE(x11test::WaitFor([&] { return digest_ink() > 50; })) << "the typing went nowhere";
  CloseByButton();
}

}  // namespace
