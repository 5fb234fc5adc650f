// A second process finds the first one's window by its title, restores it from minimised
// and brings it to the front.
#include "x11_test_support.h"

namespace x11test {
namespace {

class SecondInstanceTest : public X11Test {};

TEST_F(SecondInstanceTest, SecondProcessRestoresAndRaisesTheFirstWindow) {
  HWND hwnd = Probe(u"Qelmor口令安全在线验证工具");
  ShowWindow(hwnd, SW_SHOW);
  Peer peer;
  Window w = XWindowOf(peer, "Qelmor口令安全在线验证工具");
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(PumpUntil([&] { return peer.Viewable(w); }));
  // Another client's window on top and focused.
  XSetWindowAttributes attributes{};
  Window other = XCreateWindow(peer.display(), peer.root(), 50, 50, 500, 400, 0, CopyFromParent,
                               InputOutput, CopyFromParent, 0, &attributes);
  XMapRaised(peer.display(), other);
  XSync(peer.display(), False);
  XSetInputFocus(peer.display(), other, RevertToParent, CurrentTime);
  XSync(peer.display(), False);
  ShowWindow(hwnd, SW_MINIMIZE);
  ASSERT_TRUE(PumpUntil([&] { return !peer.Viewable(w); }));
  Log().clear();

  std::string output;
  ASSERT_EQ(RunPumping({X11_SECOND_INSTANCE, "Qelmor口令安全在线验证工具"}, 10000, &output), 0)
      << output;

  ASSERT_TRUE(PumpUntil([&] { return !IsIconic(hwnd) && peer.Viewable(w); }));
  const auto commands = Filtered({WM_SYSCOMMAND});
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front().second & 0xFFF0, static_cast<WPARAM>(SC_RESTORE));
  // On top of the other client's window, and focused.
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  ASSERT_TRUE(XQueryTree(peer.display(), peer.root(), &root, &parent, &children, &count));
  int ours = -1, theirs = -1;
  for (unsigned int i = 0; i < count; ++i) {
    if (children[i] == w) ours = static_cast<int>(i);
    if (children[i] == other) theirs = static_cast<int>(i);
  }
  XFree(children);
  EXPECT_GT(ours, theirs);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(peer.display(), &focus, &revert);
  EXPECT_EQ(focus, w);
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == hwnd; }));
  XDestroyWindow(peer.display(), other);
  XSync(peer.display(), False);
}

// Without a window manager a minimised window is merely unmapped: it marks itself hidden, so
// that another process tells it from a window that was hidden.
TEST_F(SecondInstanceTest, AnotherProcessSeesWhetherTheWindowIsShownOrMinimised) {
  HWND hwnd = Probe(u"Qelmor口令安全在线验证工具");
  Peer peer;
  Window w = XWindowOf(peer, "Qelmor口令安全在线验证工具");
  ASSERT_NE(w, 0u);
  struct Case {
    int command;
    const char* state;
  };
  const Case cases[] = {
      {SW_SHOW, "visible=1 iconic=0\n"},    {SW_MINIMIZE, "visible=1 iconic=1\n"},
      {SW_RESTORE, "visible=1 iconic=0\n"}, {SW_MINIMIZE, "visible=1 iconic=1\n"},
      {SW_HIDE, "visible=0 iconic=0\n"},
  };
  for (const Case& c : cases) {
    ShowWindow(hwnd, c.command);
    const bool mapped = c.command == SW_SHOW || c.command == SW_RESTORE;
    ASSERT_TRUE(PumpUntil([&] { return peer.Viewable(w) == mapped; })) << c.command;
    std::string output;
    ASSERT_EQ(
        RunPumping({X11_SECOND_INSTANCE, "--state", "Qelmor口令安全在线验证工具"}, 10000, &output),
        0);
    EXPECT_EQ(output, c.state) << "after show command " << c.command;
  }
}

TEST_F(SecondInstanceTest, UnknownTitleIsNotFound) {
  std::string output;
  EXPECT_EQ(RunPumping({X11_SECOND_INSTANCE, "no window has this title"}, 10000, &output), 2)
      << output;
}

}  // namespace
}  // namespace x11test
