// The x11 lines of the CHECKPASS_TRACE trace: every X event by type and window, exposure
// with its rectangle, and nothing that spells a typed key.
#include <regex>
#include <sstream>
#include <string>

#include "x11_test_support.h"

#include "backend/x11/event_trace.h"
#include "kernel/trace.h"

namespace x11test {
namespace {

namespace trace = platform::trace;

// The events are built by hand and compared as whole strings, so a field that slips into the
// description fails the test. The keycode, the shift state and x are filled in to show that none
// of them is printed.
TEST(X11Trace, EventsAreDescribedByTypeWindowAndRectangleOnly) {
  XEvent key{};
  key.type = KeyPress;
  key.xkey.window = 0x1200004;
  key.xkey.keycode = 38;
  key.xkey.state = ShiftMask;
  key.xkey.x = 17;
  EXPECT_EQ(platform::backend::x11::DescribeXEvent(key), "KeyPress 0x1200004");

  XEvent expose{};
  expose.type = Expose;
  expose.xexpose.window = 0x1200004;
  expose.xexpose.x = 4;
  expose.xexpose.y = 5;
  expose.xexpose.width = 320;
  expose.xexpose.height = 200;
  EXPECT_EQ(platform::backend::x11::DescribeXEvent(expose), "Expose 0x1200004 (4,5) 320x200");

  // Type 80 is beyond the core X event types, so it is described by its number instead of a name.
  XEvent extension{};
  extension.type = 80;
  extension.xany.window = 0x42;
  EXPECT_EQ(platform::backend::x11::DescribeXEvent(extension), "event 80 0x42");
}

class X11TraceTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    // A skip inside the base SetUp only returns from that function, so it has to be checked here
    // before going on.
    if (IsSkipped()) return;
    if (!HaveProgram("xdotool")) GTEST_SKIP() << "skipped: xdotool is not installed";
  }
  void TearDown() override {
    // Also reached when an ASSERT left the test early, so tracing is off before the base class
    // destroys windows and pumps.
    trace::SetChannels(0);
    X11Test::TearDown();
  }
};

TEST_F(X11TraceTest, TypedKeysAppearAsKeyEventsWithoutTheirCharacters) {
  HWND hwnd = Probe(u"traced window");
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  Peer peer;
  Window w = XWindowOf(peer, "traced window");
  ASSERT_TRUE(PumpUntil([&] { return peer.Viewable(w); }));
  PumpFor(30);

  trace::SetChannels(trace::kX11);
  ::testing::internal::CaptureStderr();
  // No core event name, the line prefix or a hex digit contains a lowercase j or k, so finding
  // either letter below can only mean a typed character leaked.
  ASSERT_EQ(RunPumping({"xdotool", "type", "--delay", "30", "jk"}), 0);
  PumpUntil([] { return Filtered({WM_KEYUP}).size() >= 2; }, 3000);
  trace::SetChannels(0);
  const std::string output = ::testing::internal::GetCapturedStderr();

  std::ostringstream window;
  window << " 0x" << std::hex << w;
  // Type (or extension number), window, and a rectangle for exposure and configuration.
  const std::regex shape(
      R"(trace x11: (event [0-9]+|[A-Za-z]+) 0x[0-9a-f]+( \(-?[0-9]+,-?[0-9]+\) [0-9]+x[0-9]+)?)");
  int presses = 0;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(std::regex_match(line, shape)) << line;
    // Two typed letters must give exactly two KeyPress lines for this window, with nothing after
    // the window number.
    if (line == "trace x11: KeyPress" + window.str()) ++presses;
  }
  EXPECT_EQ(presses, 2) << output;
  EXPECT_EQ(output.find('j'), std::string::npos) << output;
  EXPECT_EQ(output.find('k'), std::string::npos) << output;
}

}  // namespace
}  // namespace x11test
