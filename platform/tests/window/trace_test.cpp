// The CHECKPASS_TRACE trace: which channels a value names, and that the msg and paint
// lines name messages, windows and rectangles and never a parameter or a window's text.
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/trace.h"
#include "window/message_trace.h"
#include "window_test_support.h"

namespace window_tests {
namespace {

namespace headless = platform::headless;
namespace trace = platform::trace;

// Checks how the trace value selects channels, how messages are named, and what the trace prints
// to stderr. The output tests turn channels on, capture stderr while the loop runs, and hold each
// line against a strict pattern. Channels are shared state beyond a single window, so the fixture
// turns them off after each test.
TEST(WindowTrace, ChannelsAreTheWordsOfTheValue) {
  struct Case {
    const char* value;
    unsigned channels;
  };
  // Words must match exactly and in lower case, and empty or unknown ones are skipped: of
  // "x11,,bogus,MSG" only x11 counts, and "msgs" is not "msg".
  const Case cases[] = {
      {"", 0},
      {"msg", trace::kMessages},
      {"paint,x11", trace::kPaint | trace::kX11},
      {"msg,paint,x11", trace::kMessages | trace::kPaint | trace::kX11},
      {"all", trace::kMessages | trace::kPaint | trace::kX11},
      {"x11,,bogus,MSG", trace::kX11},
      {"msgs,paint", trace::kPaint},
  };
  for (const Case& c : cases) EXPECT_EQ(trace::ParseChannels(c.value), c.channels) << c.value;
}

TEST(WindowTrace, MessagesAreNamedAndUnnamedOnesShownByNumber) {
  using platform::window::MessageName;
  EXPECT_EQ(MessageName(WM_CHAR), "WM_CHAR");
  EXPECT_EQ(MessageName(EM_SETSEL), "EM_SETSEL");
  EXPECT_EQ(MessageName(WM_USER + 5), "WM_USER+0x5");
  EXPECT_EQ(MessageName(WM_APP + 0x10), "WM_APP+0x10");
  EXPECT_EQ(MessageName(0xC123), "0xc123");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class WindowTraceOutput : public WindowTest {
 protected:
  void TearDown() override {
    // Tracing stops before the base class cleans up, so neither that nor the next test prints
    // trace lines.
    trace::SetChannels(0);
    WindowTest::TearDown();
  }
};

TEST_F(WindowTraceOutput, TypingIsTracedWithoutItsCharactersOrTheWindowText) {
  HWND top = MakeTopLevel(100, 100, 200, 200);
  HWND child = MakeChild(top, 1001, 20, 20, 50, 50);
  // Text and focus are set while tracing is off, so the capture covers just the typing and the
  // paint.
  SetWindowTextW(child, u"hunter2");
  SetFocus(child);
  Pump();

  trace::SetChannels(trace::kMessages | trace::kPaint);
  ::testing::internal::CaptureStderr();
  headless::KeyPress('Z', u'Z');
  // A character outside ASCII, which would appear in UTF-8 output as the bytes C2 A7 searched for
  // at the end.
  headless::KeyPress(VK_OEM_7, u'\u00a7');
  InvalidateRect(child, nullptr, FALSE);
  Pump();
  trace::SetChannels(0);
  const std::string output = ::testing::internal::GetCapturedStderr();

  const std::vector<std::string> lines = Lines(output);
  ASSERT_FALSE(lines.empty());
  // The whole line has to match, so a parameter or text added anywhere in it fails the test. The
  // id part is optional because a top-level window may have none.
  const std::regex message_line(
      R"(trace msg: *(WM_|EM_)[A-Z_]+(\+0x[0-9a-f]+)? -> recording-0 0x[0-9a-f]+( id=[0-9]+)?)");
  const std::regex paint_line(
      R"(trace paint: recording-0 0x[0-9a-f]+ id=1001 rect=\(0,0\)-\(50,50\))");
  int characters = 0;
  int paints = 0;
  for (const std::string& line : lines) {
    const bool is_message = std::regex_match(line, message_line);
    const bool is_paint = std::regex_match(line, paint_line);
    EXPECT_TRUE(is_message || is_paint) << line;
    if (line.find("WM_CHAR -> recording-0") != std::string::npos &&
        line.find("id=1001") != std::string::npos)
      ++characters;
    if (is_paint) ++paints;
  }
  // One WM_CHAR for each of the two keys.
  EXPECT_EQ(characters, 2) << output;
  EXPECT_EQ(paints, 1) << output;
  EXPECT_EQ(output.find("hunter"), std::string::npos);
  EXPECT_EQ(output.find("\xc2\xa7"), std::string::npos);
}

TEST_F(WindowTraceOutput, NothingIsPrintedWithTheChannelsOff) {
  HWND top = MakeTopLevel(100, 100, 200, 200);
  Pump();
  ::testing::internal::CaptureStderr();
  // One paint and one sent message are caused here, each of which would print a line if its
  // channel were on.
  InvalidateRect(top, nullptr, FALSE);
  SendMessageW(top, WM_USER, 0, 0);
  Pump();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace window_tests
