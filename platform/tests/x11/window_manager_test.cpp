// Under a window manager (openbox): no frame for frameless windows, iconify and restore
// through the manager, a second process restoring the first window, moves handed to the
// manager, the manager's close and activation reaching the program.
#include "x11_test_support.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "kernel/unicode.h"

namespace x11test {
namespace {

// The same title in both encodings: UTF-8 for the command line of the second process, UTF-16 for
// the Win32 calls. They must stay equal, since the second process finds the window by it.
constexpr char kTitle[] = "Qelmor口令安全在线验证工具";
const std::u16string kTitle16 = u"Qelmor口令安全在线验证工具";

// Tests act on one side and check on the other: a Win32 call is confirmed through the X properties
// read by peer_, and a manager action through Win32 state and the message log. Both sides change
// asynchronously, so they are polled with PumpUntil.
class WindowManagerTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped()) return;
    if (!HaveProgram("xdotool")) GTEST_SKIP() << "skipped: xdotool is not installed";
  }
  // A shown probe, mapped by the manager; its X window in *window.
  HWND Shown(const std::u16string& title, Window* window, const ProbeOptions& options = {}) {
    HWND hwnd = Probe(title, options);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    *window = XWindowOf(peer_, platform::Utf16ToUtf8(title));
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. The test goes on with whatever was found.
    EXPECT_NE(*window, 0u);
    EXPECT_TRUE(PumpUntil([&] { return peer_.Viewable(*window); }, 5000))
        << "WM_STATE " << WmState(*window) << ", "
        << peer_.AtomList(*window, "_NET_WM_STATE").size() << " states";
    // Leaves time for the events that follow mapping, so they are dispatched before a test clears
    // the log or sends input.
    PumpFor(100);
    return hwnd;
  }
  // The first element of WM_STATE is the state itself, NormalState or IconicState. -1 means the
  // property is absent, which matches neither.
  long WmState(Window w) {
    const std::vector<long> state = peer_.Cardinals(w, "WM_STATE");
    return state.empty() ? -1 : state[0];
  }
  // The manager keeps this property on the root window. 0 stands for a missing property and equals
  // no real window.
  Window ActiveWindow() {
    const std::vector<long> active = peer_.Cardinals(peer_.root(), "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : static_cast<Window>(active[0]);
  }
  Peer peer_;
};

TEST_F(WindowManagerTest, FramelessPopupGetsNoFrameAndKeepsItsPlace) {
  Window w = 0;
  Shown(kTitle16, &w);
  std::vector<long> extents;
  // The manager may write the extents after the window is mapped, so poll until they exist. The
  // assignment inside the lambda keeps the last reading for the comparison.
  ASSERT_TRUE(
      PumpUntil([&] { return !(extents = peer_.Cardinals(w, "_NET_FRAME_EXTENTS")).empty(); }));
  EXPECT_EQ(extents, (std::vector<long>{0, 0, 0, 0}));
  int x, y, width, height;
  ASSERT_TRUE(peer_.Geometry(w, &x, &y, &width, &height));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200);
}

TEST_F(WindowManagerTest, MinimiseIconifiesAndSecondProcessRestoresAndActivates) {
  Window w = 0;
  HWND hwnd = Shown(kTitle16, &w);
  ShowWindow(hwnd, SW_MINIMIZE);
  // Wait for the manager's own state, not just IsIconic, so the second process starts from a
  // window that is really iconified.
  ASSERT_TRUE(PumpUntil([&] { return WmState(w) == IconicState; }));
  EXPECT_TRUE(IsIconic(hwnd));
  // Drops everything logged while showing and minimising, so the first WM_SYSCOMMAND found later
  // belongs to the restore.
  Log().clear();
  std::string output;
  // Messages are pumped while the other process runs, since the window it wants restored lives in
  // this one and must be able to respond.
  ASSERT_EQ(RunPumping({X11_SECOND_INSTANCE, kTitle}, 10000, &output), 0) << output;
  ASSERT_TRUE(PumpUntil([&] { return WmState(w) == NormalState && !IsIconic(hwnd); }));
  EXPECT_TRUE(PumpUntil([&] { return ActiveWindow() == w && GetActiveWindow() == hwnd; }));
  const auto commands = Filtered({WM_SYSCOMMAND});
  ASSERT_FALSE(commands.empty());
  // The low four bits of a WM_SYSCOMMAND wparam are not part of the command, so they are masked
  // off: 0xF012 would compare as 0xF010, SC_MOVE.
  EXPECT_EQ(commands.front().second & 0xFFF0, static_cast<WPARAM>(SC_RESTORE));
}

TEST_F(WindowManagerTest, AnotherProcessSeesTheManagersIconicState) {
  Window w = 0;
  HWND hwnd = Shown(kTitle16, &w);
  struct Case {
    int command;
    long wm_state;  // what the manager shows once it is done
    const char* state;
  };
  // The order matters: the restore starts from the iconic state left by the first case. visible
  // stays 1 in both, as a minimised window keeps its visible style.
  const Case cases[] = {
      {SW_MINIMIZE, IconicState, "visible=1 iconic=1\n"},
      {SW_RESTORE, NormalState, "visible=1 iconic=0\n"},
  };
  for (const Case& c : cases) {
    ShowWindow(hwnd, c.command);
    ASSERT_TRUE(PumpUntil([&] { return WmState(w) == c.wm_state; })) << c.command;
    std::string output;
    ASSERT_EQ(RunPumping({X11_SECOND_INSTANCE, "--state", kTitle}, 10000, &output), 0);
    EXPECT_EQ(output, c.state) << "after show command " << c.command;
  }
}

// openbox resizes a window with Alt and the right button; a window without a sizing border
// keeps its size, and its size hints say why.
TEST_F(WindowManagerTest, WindowWithoutSizingBorderKeepsItsSize) {
  Window w = 0;
  HWND hwnd = Shown(u"fixed size", &w);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(peer_.display(), w, &hints, &supplied));
  // The minimum and maximum fields count only when their flags are set. Equal minimum and maximum
  // then tell the manager that the size is fixed.
  ASSERT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
  EXPECT_EQ(hints.min_width, 300);
  EXPECT_EQ(hints.max_width, 300);
  EXPECT_EQ(hints.min_height, 200);
  EXPECT_EQ(hints.max_height, 200);
  // The press at (390,290) is just inside the bottom right corner of a window covering 100 to 400
  // by 100 to 300. The drag ends 130 pixels further each way, so a resizable window would clearly
  // have grown.
  ASSERT_EQ(RunPumping({"xdotool",   "mousemove", "390",     "290",       "keydown",   "alt",
                        "mousedown", "3",         "sleep",   "0.2",       "mousemove", "450",
                        "350",       "sleep",     "0.2",     "mousemove", "520",       "420",
                        "sleep",     "0.2",       "mouseup", "3",         "keyup",     "alt"}),
            0);
  // No change is expected, so there is no condition to wait for; a fixed time gives an unwanted
  // resize the chance to show.
  PumpFor(300);
  int x, y, width, height;
  ASSERT_TRUE(peer_.Geometry(w, &x, &y, &width, &height));
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200);
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);
  // The program itself still sizes it, and the hints follow.
  SetWindowPos(hwnd, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER);
  // Every poll refills all four values, so the height checked next comes from the same reading as
  // the width of 320.
  ASSERT_TRUE(
      PumpUntil([&] { return peer_.Geometry(w, &x, &y, &width, &height) && width == 320; }));
  EXPECT_EQ(height, 240);
  ASSERT_TRUE(XGetWMNormalHints(peer_.display(), w, &hints, &supplied));
  EXPECT_EQ(hints.max_width, 320);
  EXPECT_EQ(hints.max_height, 240);
}

TEST_F(WindowManagerTest, IconifyByTheManagerBecomesMinimise) {
  Window w = 0;
  HWND hwnd = Shown(u"iconified by manager", &w);
  // Without this, a command logged while the window was being shown could be taken for the
  // manager's.
  Log().clear();
  ASSERT_EQ(RunPumping({"xdotool", "windowminimize", std::to_string(w)}), 0);
  ASSERT_TRUE(PumpUntil([&] { return IsIconic(hwnd) != FALSE; }));
  const auto commands = Filtered({WM_SYSCOMMAND});
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front().second & 0xFFF0, static_cast<WPARAM>(SC_MINIMIZE));
}

TEST_F(WindowManagerTest, PressOnTheWindowMovesItThroughTheManager) {
  ProbeOptions options;
  // Makes ProbeProc answer a left press with WM_SYSCOMMAND and SC_MOVE, which starts the move
  // under test.
  options.press_moves = true;
  Window w = 0;
  HWND hwnd = Shown(u"moved by manager", &w, options);
  // The pointer goes from (150,120) to (230,180), 80 right and 60 down, so the window goes from
  // (100,100) to (180,160). The last move, after the release, supplies the pointer event that the
  // button check at the end relies on.
  ASSERT_EQ(RunPumping({"xdotool", "mousemove", "150",   "120", "mousedown", "1",   "sleep",
                        "0.3",     "mousemove", "180",   "140", "sleep",     "0.3", "mousemove",
                        "230",     "180",       "sleep", "0.3", "mouseup",   "1",   "sleep",
                        "0.2",     "mousemove", "240",   "190"}),
            0);
  RECT r{};
  ASSERT_TRUE(PumpUntil([&] {
    GetWindowRect(hwnd, &r);
    return r.left == 180 && r.top == 160;
  })) << r.left
      << "," << r.top;
  int x, y, width, height;
  ASSERT_TRUE(peer_.Geometry(w, &x, &y, &width, &height));
  EXPECT_EQ(x, 180);
  EXPECT_EQ(y, 160);
  // The manager took the release; the button reads as up again once the pointer moves.
  EXPECT_TRUE(PumpUntil([] { return !(GetKeyState(VK_LBUTTON) & 0x8000); }));
}

TEST_F(WindowManagerTest, ManagersCloseRequestReachesTheProgram) {
  Window w = 0;
  HWND hwnd = Shown(u"closed by manager", &w);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = peer_.Intern("_NET_CLOSE_WINDOW");
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  // In the EWMH close message, 2 marks the request as coming from a pager, that is, from a direct
  // user action.
  e.xclient.data.l[1] = 2;
  // Sent to the root with the substructure masks, because that is where the window manager
  // listens; the program's window is not addressed directly.
  XSendEvent(peer_.display(), peer_.root(), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XSync(peer_.display(), False);
  // ProbeProc leaves the command to DefWindowProcW, which turns it into WM_CLOSE and then destroys
  // the window. The log outlives the window and can still be read.
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
  const auto commands = Filtered({WM_SYSCOMMAND});
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front().second, static_cast<WPARAM>(SC_CLOSE));
}

TEST_F(WindowManagerTest, ActivatingAnotherClientDeactivatesAndBackAgain) {
  Window w = 0;
  HWND hwnd = Shown(u"activation window", &w);
  // The first activation must be over before the log is cleared, or it would mix with the changes
  // checked below.
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == hwnd; }));
  Log().clear();
  // The manager gives a newly mapped client the focus.
  XSetWindowAttributes attributes{};
  Window other = XCreateWindow(peer_.display(), peer_.root(), 600, 300, 200, 150, 0, CopyFromParent,
                               InputOutput, CopyFromParent, 0, &attributes);
  XStoreName(peer_.display(), other, "other client");
  XMapWindow(peer_.display(), other);
  XSync(peer_.display(), False);
  ASSERT_EQ(RunPumping({"xdotool", "windowactivate", "--sync", std::to_string(other)}), 0);
  // Null means that no window of this thread is active, which is how Win32 sees the focus going to
  // another program.
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == nullptr; }));
  auto activation = Filtered({WM_ACTIVATE});
  ASSERT_FALSE(activation.empty());
  // The low word holds the activation state. The last message counts, since the focus may change
  // more than once on the way.
  EXPECT_EQ(LOWORD(activation.back().second), WA_INACTIVE);
  Log().clear();
  ASSERT_EQ(RunPumping({"xdotool", "windowactivate", "--sync", std::to_string(w)}), 0);
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == hwnd; }));
  activation = Filtered({WM_ACTIVATE});
  ASSERT_FALSE(activation.empty());
  // Either way of becoming active, by click or otherwise, is accepted.
  EXPECT_NE(LOWORD(activation.back().second), WA_INACTIVE);
  XDestroyWindow(peer_.display(), other);
  XSync(peer_.display(), False);
}

TEST_F(WindowManagerTest, MaximiseFillsTheManagersWorkArea) {
  Window w = 0;
  HWND hwnd = Shown(u"maximised window", &w);
  // Each desktop has four numbers here: x, y, width and height. So area[2] and area[3] are the
  // size of the first desktop's work area.
  const std::vector<long> area = peer_.Cardinals(peer_.root(), "_NET_WORKAREA");
  ASSERT_GE(area.size(), 4u);
  ShowWindow(hwnd, SW_MAXIMIZE);
  int x, y, width, height;
  ASSERT_TRUE(
      PumpUntil([&] { return peer_.Geometry(w, &x, &y, &width, &height) && width == area[2]; }));
  EXPECT_EQ(height, area[3]);
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, area[2]);
  const std::vector<Atom> states = peer_.AtomList(w, "_NET_WM_STATE");
  EXPECT_NE(std::find(states.begin(), states.end(), peer_.Intern("_NET_WM_STATE_MAXIMIZED_VERT")),
            states.end());
}

}  // namespace
}  // namespace x11test
