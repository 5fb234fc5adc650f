// The program itself on a private X server: one copy runs at a time, also when the copies
// run in different languages, and the close button ends it with exit code 0 and takes the
// written-out query library away.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/tests/x11/xvfb_server.h"
#include "tests/support/test_environment.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kTitle = "Qelmor口令安全在线验证工具";

TEST(ProgramOnX11, SecondCopyExitsAndTheCloseButtonEndsTheFirst) {
  testsupport::IsolateTestEnvironment();
  x11test::XvfbServer server;
  std::string why;
  if (!x11test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is missing";
  if (!server.Start(&why)) GTEST_SKIP() << why;
  setenv("CHECKPASS_SERVER", "127.0.0.1:9", 1);
  // The program leaves its query object to the end of the process, as it leaves the
  // library loaded after a system close; a leak checker in the children would turn that
  // into a failing exit code.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", (std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0").c_str(), 1);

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
  // Without an XDG templates folder the library goes to the program's own one.
  const std::filesystem::path library =
      std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "checkpass/Templates/cloudsdk.dll";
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
  const std::string at_close[] = {std::to_string(x + width - 33 + 14), std::to_string(y + 12)};
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "mousemove", at_close[0], at_close[1]}), 0);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "click", "1"}), 0);
  ASSERT_TRUE(x11test::WaitFor([&] { return first.Finished(&code); }))
      << "the close button did nothing";
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(std::filesystem::exists(library));
}

}  // namespace
