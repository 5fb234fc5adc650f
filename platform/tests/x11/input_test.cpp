// Input from the X server (xdotool drives it through XTEST) as Win32 messages, in order.
#include <algorithm>

#include "x11_test_support.h"

// After gtest (in the support header): Xlib's macros clash with gtest's names.
#include <X11/XKBlib.h>

namespace x11test {
namespace {

using Pair = std::pair<UINT, WPARAM>;

// Drives probe windows with real X input and checks the Win32 messages or window state that
// result. xdotool runs as a child process and injects the events, the test pumps messages, and
// what the probe receives is read back from the shared log. Events arrive asynchronously, so tests
// pump until a condition or count is met before comparing. Where the X server itself must be asked
// or changed, a Peer supplies the display connection. ShownProbe empties the log once its window
// is up, so a test sees only the input it caused.
class InputTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    // GTEST_SKIP in the base only returns from the base's SetUp, so the skip has to be checked
    // here as well.
    if (IsSkipped()) return;
    if (!HaveProgram("xdotool")) GTEST_SKIP() << "skipped: xdotool is not installed";
  }
  // A shown, active probe at 100,100 (300 x 200) with the pointer elsewhere.
  HWND ShownProbe(const std::u16string& title, const ProbeOptions& options = {}) {
    HWND hwnd = Probe(title, options);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    Peer peer;
    // Copies the title unit by unit into a narrow string, which is correct for ASCII titles only.
    Window w = XWindowOf(peer, std::string(title.begin(), title.end()));
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
    EXPECT_TRUE(PumpUntil([&] { return peer.Viewable(w); }));
    // Gives messages that trail the showing of the window time to arrive before the log is
    // emptied.
    PumpFor(30);
    Log().clear();
    return hwnd;
  }
  static Pair Key(UINT message, WPARAM wparam) { return Pair{message, wparam}; }
};

// Copies the mouse messages in log order. The range holds the moves and the left, right and middle
// button messages; wheel and leave have numbers outside it and are tested by name.
std::vector<Logged> MouseMessages() {
  std::vector<Logged> out;
  for (const Logged& m : Log())
    if ((m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONDBLCLK) ||
        m.message == WM_MOUSEWHEEL || m.message == WM_MOUSELEAVE)
      out.push_back(m);
  return out;
}

TEST_F(InputTest, PointerMovesClicksAndWheelArriveInOrderAtClientPositions) {
  HWND hwnd = ShownProbe(u"pointer window");
  // X reports the wheel as buttons: 4 is one notch up, 5 one notch down.
  ASSERT_EQ(RunPumping({"xdotool", "mousemove", "150", "130", "click", "1", "sleep", "0.6", "click",
                        "3", "click", "4", "click", "5"}),
            0);
  // Seven is one move, two messages for each of the two clicks and two wheel notches. The result
  // is not checked, since the size assertion below reports a shortfall.
  PumpUntil([] { return MouseMessages().size() >= 7; }, 2000);
  // Lets surplus messages arrive too, so that an unwanted extra one fails the count.
  PumpFor(50);
  std::vector<Logged> mouse = MouseMessages();
  // How many moves arrive is not fixed, so they are left out of the exact comparison.
  mouse.erase(std::remove_if(mouse.begin(), mouse.end(),
                             [](const Logged& m) { return m.message == WM_MOUSEMOVE; }),
              mouse.end());
  const UINT expected[] = {WM_LBUTTONDOWN, WM_LBUTTONUP,  WM_RBUTTONDOWN,
                           WM_RBUTTONUP,   WM_MOUSEWHEEL, WM_MOUSEWHEEL};
  // Fatal, because the loop indexes expected by the size of mouse.
  ASSERT_EQ(mouse.size(), std::size(expected));
  for (size_t i = 0; i < mouse.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mouse[i].message, expected[i]);
    EXPECT_EQ(mouse[i].hwnd, hwnd);
    if (mouse[i].message != WM_MOUSEWHEEL) {
      // The window's client area starts at 100,100, so the pointer at 150,130 is at 50,30 in
      // client coordinates.
      EXPECT_EQ(GET_X_LPARAM(mouse[i].lparam), 50);
      EXPECT_EQ(GET_Y_LPARAM(mouse[i].lparam), 30);
    } else {
      // Screen coordinates, and up before down.
      EXPECT_EQ(GET_X_LPARAM(mouse[i].lparam), 150);
      // The notch is a signed value in the high word; without the cast, -120 would read as 65416.
      // Index 4 is the upward notch, index 5 the downward one.
      EXPECT_EQ(static_cast<SHORT>(HIWORD(mouse[i].wparam)), i == 4 ? WHEEL_DELTA : -WHEEL_DELTA);
    }
  }
  // The first move into the window comes before the press.
  const std::vector<Logged> all = MouseMessages();
  // Fatal, since front() must not be called on an empty vector.
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().message, static_cast<UINT>(WM_MOUSEMOVE));
}

TEST_F(InputTest, QuickSecondClickIsADoubleClick) {
  ShownProbe(u"double click window");
  // The presses come 80 ms apart at one spot, close enough to count as a double click.
  ASSERT_EQ(RunPumping({"xdotool", "mousemove", "200", "200", "click", "--repeat", "2", "--delay",
                        "80", "1"}),
            0);
  PumpUntil([] { return !Filtered({WM_LBUTTONDBLCLK}).empty(); }, 2000);
  const auto clicks = Filtered({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK});
  // The second press gives WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN. The releases carry
  // 0 because the button is already up by then.
  const std::vector<Pair> expected = {Key(WM_LBUTTONDOWN, MK_LBUTTON), Key(WM_LBUTTONUP, 0),
                                      Key(WM_LBUTTONDBLCLK, MK_LBUTTON), Key(WM_LBUTTONUP, 0)};
  EXPECT_EQ(clicks, expected);
}

TEST_F(InputTest, LeavingTheWindowReportsMouseLeave) {
  HWND hwnd = ShownProbe(u"leave window");
  ASSERT_EQ(RunPumping({"xdotool", "mousemove", "150", "150"}), 0);
  // The pointer has to be inside before tracking is requested; TrackMouseEvent reports a leave at
  // once for a window the pointer is not over.
  ASSERT_TRUE(PumpUntil([] { return !Filtered({WM_MOUSEMOVE}).empty(); }));
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
  ASSERT_TRUE(TrackMouseEvent(&track));
  // The window ends at 400,300, so this point is well outside.
  ASSERT_EQ(RunPumping({"xdotool", "mousemove", "700", "600"}), 0);
  EXPECT_TRUE(PumpUntil([] { return !Filtered({WM_MOUSELEAVE}).empty(); }));
}

TEST_F(InputTest, TypedKeysGiveKeyDownCharKeyUpWithVirtualKeys) {
  ShownProbe(u"typing window");
  ASSERT_EQ(RunPumping({"xdotool", "type", "--delay", "30", "a1;"}), 0);
  ASSERT_EQ(RunPumping({"xdotool", "key", "--delay", "30", "Return", "BackSpace", "Delete", "Left",
                        "Home", "F5", "Escape", "Tab"}),
            0);
  // Eleven key-ups: three typed characters and eight named keys.
  PumpUntil([] { return Filtered({WM_KEYUP}).size() >= 11; }, 3000);
  const auto keys = Filtered({WM_KEYDOWN, WM_CHAR, WM_KEYUP});
  // Key messages carry virtual keys, so typing a small a gives 'A' there and 'a' only in WM_CHAR.
  // Left, Home and F5 have no character, while Escape, Tab and Backspace do.
  const std::vector<Pair> expected = {
      Key(WM_KEYDOWN, 'A'),       Key(WM_CHAR, 'a'),        Key(WM_KEYUP, 'A'),
      Key(WM_KEYDOWN, '1'),       Key(WM_CHAR, '1'),        Key(WM_KEYUP, '1'),
      Key(WM_KEYDOWN, VK_OEM_1),  Key(WM_CHAR, ';'),        Key(WM_KEYUP, VK_OEM_1),
      Key(WM_KEYDOWN, VK_RETURN), Key(WM_CHAR, '\r'),       Key(WM_KEYUP, VK_RETURN),
      Key(WM_KEYDOWN, VK_BACK),   Key(WM_CHAR, '\b'),       Key(WM_KEYUP, VK_BACK),
      Key(WM_KEYDOWN, VK_DELETE), Key(WM_KEYUP, VK_DELETE),  // Delete types nothing
      Key(WM_KEYDOWN, VK_LEFT),   Key(WM_KEYUP, VK_LEFT),   Key(WM_KEYDOWN, VK_HOME),
      Key(WM_KEYUP, VK_HOME),     Key(WM_KEYDOWN, VK_F5),   Key(WM_KEYUP, VK_F5),
      Key(WM_KEYDOWN, VK_ESCAPE), Key(WM_CHAR, 0x1B),       Key(WM_KEYUP, VK_ESCAPE),
      Key(WM_KEYDOWN, VK_TAB),    Key(WM_CHAR, '\t'),       Key(WM_KEYUP, VK_TAB),
  };
  EXPECT_EQ(keys, expected);
}

// Caps Lock turned on by the desktop while the program heard no key of it (before the
// program started, or in another window) shows in GetKeyState with the next key, and so
// does turning it off again.
TEST_F(InputTest, CapsLockLockedElsewhereShowsWithTheNextKey) {
  ShownProbe(u"caps lock window");
  Peer peer;
  const unsigned int lock = LockMask;
  // The third argument selects the modifier to change, the fourth gives its new state: lock sets
  // it here, 0 clears it further down.
  ASSERT_TRUE(XkbLockModifiers(peer.display(), XkbUseCoreKbd, lock, lock));
  // xdotool uses a connection of its own, so the server must have handled the lock before the key
  // is sent.
  XSync(peer.display(), False);
  ASSERT_EQ(RunPumping({"xdotool", "key", "a"}), 0);
  ASSERT_TRUE(PumpUntil([] { return Filtered({WM_KEYUP}).size() >= 1; }, 3000));
  // The low bit is the toggle state; whether the key is held down is in the high bit.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  EXPECT_EQ(Filtered({WM_CHAR}), (std::vector<Pair>{Key(WM_CHAR, 'A')}));
  ASSERT_TRUE(XkbLockModifiers(peer.display(), XkbUseCoreKbd, lock, 0));
  XSync(peer.display(), False);
  ASSERT_EQ(RunPumping({"xdotool", "key", "a"}), 0);
  // The log was not cleared in between, so the second key-up brings the count to two.
  ASSERT_TRUE(PumpUntil([] { return Filtered({WM_KEYUP}).size() >= 2; }, 3000));
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
}

TEST_F(InputTest, ShiftAndControlChordsKeepWin32Order) {
  ShownProbe(u"chord window");
  ASSERT_EQ(RunPumping({"xdotool", "keydown", "shift", "key", "b", "keyup", "shift", "keydown",
                        "ctrl", "key", "a", "keyup", "ctrl"}),
            0);
  // Four keys are released: B, Shift, A and Control.
  PumpUntil([] { return Filtered({WM_KEYUP}).size() >= 4; }, 3000);
  const auto keys = Filtered({WM_KEYDOWN, WM_CHAR, WM_KEYUP});
  // Shift changes the character to 'B' but not the virtual key. Control turns A into the control
  // character 0x01, that is 0x41 & 0x1F.
  const std::vector<Pair> expected = {
      Key(WM_KEYDOWN, VK_SHIFT), Key(WM_KEYDOWN, 'B'),    Key(WM_CHAR, 'B'),
      Key(WM_KEYUP, 'B'),        Key(WM_KEYUP, VK_SHIFT), Key(WM_KEYDOWN, VK_CONTROL),
      Key(WM_KEYDOWN, 'A'),      Key(WM_CHAR, 0x01),      Key(WM_KEYUP, 'A'),
      Key(WM_KEYUP, VK_CONTROL),
  };
  EXPECT_EQ(keys, expected);
}

TEST_F(InputTest, ChineseTextArrivesAsCharacters) {
  ShownProbe(u"chinese window");
  ASSERT_EQ(RunPumping({"xdotool", "type", "--delay", "40", "口令é"}), 0);
  PumpUntil([] { return Filtered({WM_CHAR}).size() >= 3; }, 3000);
  // Each of the three characters fits one UTF-16 unit, so one WM_CHAR carries a whole character
  // and the cast loses nothing.
  std::u16string typed;
  for (const auto& [message, wparam] : Filtered({WM_CHAR}))
    typed.push_back(static_cast<char16_t>(wparam));
  EXPECT_EQ(typed, u"口令é");
}

TEST_F(InputTest, TextTypedIntoAnEditControlArrives) {
  HWND parent = ShownProbe(u"edit host");
  HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                              10, 10, 200, 24, parent, reinterpret_cast<HMENU>(1),
                              GetModuleHandleW(nullptr), nullptr);
  if (!edit) GTEST_SKIP() << "skipped: no EDIT window class in this build";
  // The keys go to the focused window, so the child must take the focus from the probe before
  // xdotool types.
  SetFocus(edit);
  ASSERT_EQ(RunPumping({"xdotool", "type", "--delay", "30", "pass 口令"}), 0);
  WCHAR text[64] = {};
  // The characters trickle in, so the text is polled. The comparison after it repeats the test to
  // show the actual text on failure.
  PumpUntil([&] {
    GetWindowTextW(edit, text, 64);
    return std::u16string(text) == u"pass 口令";
  });
  EXPECT_EQ(std::u16string(text), u"pass 口令");
}

// Typing past an edit box's limit rings the desktop's bell, which other clients hear of
// through the keyboard extension.
TEST_F(InputTest, TypingPastAnEditControlsLimitRingsTheBell) {
  Peer peer;
  // major and minor are read as well as written: they must hold the library's version when
  // XkbQueryExtension is called.
  int opcode = 0, event_base = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(peer.display(), &opcode, &event_base, &error_base, &major, &minor))
    GTEST_SKIP() << "skipped: the server has no keyboard extension";
  // Selected before any typing, since events are delivered only from the time of selection on.
  ASSERT_TRUE(XkbSelectEvents(peer.display(), XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask));
  XSync(peer.display(), False);
  HWND parent = ShownProbe(u"limited edit host");
  HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                              10, 10, 200, 24, parent, reinterpret_cast<HMENU>(1),
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(edit);
  SendMessageW(edit, EM_LIMITTEXT, 3, 0);
  SetFocus(edit);
  ASSERT_EQ(RunPumping({"xdotool", "type", "--delay", "30", "abc"}), 0);
  // Gives a bell rung too early time to be reported before the zero count is checked.
  PumpFor(100);
  // Empties the peer's event queue and counts the bells in it. Events are consumed, so a call
  // reports only those since the previous one.
  auto bells = [&] {
    int count = 0;
    // XPending does not wait, whereas XNextEvent would block on an empty queue.
    while (XPending(peer.display())) {
      XEvent event{};
      XNextEvent(peer.display(), &event);
      // The keyboard extension uses a single event type for all its events; the kind is in
      // xkb_type.
      if (event.type == event_base &&
          reinterpret_cast<XkbEvent&>(event).any.xkb_type == XkbBellNotify)
        ++count;
    }
    return count;
  };
  EXPECT_EQ(bells(), 0) << "the bell rang before the limit";
  ASSERT_EQ(RunPumping({"xdotool", "type", "--delay", "30", "d"}), 0);
  int rung = 0;
  // Adds up over the polls, because each call to bells starts again from zero.
  EXPECT_TRUE(PumpUntil([&] { return (rung += bells()) > 0; }));
  WCHAR text[16] = {};
  GetWindowTextW(edit, text, 16);
  // The fourth character was refused and the first three are unchanged.
  EXPECT_EQ(std::u16string(text), u"abc");
}

TEST_F(InputTest, PressOnTheWindowMovesItWithThePointer) {
  ProbeOptions options;
  options.press_moves = true;
  HWND hwnd = ShownProbe(u"moving window", options);
  // The pointer goes from 150,120 to 210,170, which is 60 right and 50 down, so the window moves
  // from 100,100 to 160,150.
  ASSERT_EQ(RunPumping({"xdotool", "mousemove", "150",   "120", "mousedown", "1",   "sleep",
                        "0.2",     "mousemove", "180",   "140", "sleep",     "0.2", "mousemove",
                        "210",     "170",       "sleep", "0.2", "mouseup",   "1"}),
            0);
  RECT r{};
  ASSERT_TRUE(PumpUntil([&] {
    GetWindowRect(hwnd, &r);
    return r.left == 160 && r.top == 150;
  }));
  EXPECT_EQ(r.right - r.left, 300);
  Peer peer;
  int x, y, width, height;
  // Asks the X server too, so that the Win32 rectangle and the real window are known to agree.
  ASSERT_TRUE(peer.Geometry(XWindowOf(peer, "moving window"), &x, &y, &width, &height));
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 150);
  // The release ends the move and the button state with it.
  PumpFor(50);
  // The high bit is set while the button is down.
  EXPECT_FALSE(GetKeyState(VK_LBUTTON) & 0x8000);
}

TEST_F(InputTest, MoveByAnotherClientUpdatesTheWindowRectangle) {
  HWND hwnd = ShownProbe(u"moved window");
  Peer peer;
  Window w = XWindowOf(peer, "moved window");
  // xdotool takes the X window id as a decimal number; the move does not pass through any Win32
  // call of the program.
  ASSERT_EQ(RunPumping({"xdotool", "windowmove", std::to_string(w), "320", "240"}), 0);
  RECT r{};
  EXPECT_TRUE(PumpUntil([&] {
    GetWindowRect(hwnd, &r);
    return r.left == 320 && r.top == 240;
  }));
  // The program must also be told through WM_MOVE; the new rectangle alone is not enough.
  EXPECT_FALSE(Filtered({WM_MOVE}).empty());
}

}  // namespace
}  // namespace x11test
