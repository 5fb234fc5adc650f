// Mouse and keyboard input through the headless backend's injection: hit testing,
// capture, mouse leave, focus order, double clicks, disabled windows, cursors, activation.
#include "window_test_support.h"

namespace window_tests {
namespace {

namespace headless = platform::headless;

// The tests inject input at screen coordinates, call Pump() and then read which window logged
// which message.
class Input : public WindowTest {
 protected:
  // A 200 x 200 top-level window at (100, 100) with a 50 x 50 child at (20, 20).
  void MakeWindows(UINT class_style = 0) {
    // The child's client area starts at screen (120, 120) and ends before (170, 170). So (130,
    // 130) is over the child, (250, 250) over the parent alone and (20, 20) over neither.
    top = MakeTopLevel(100, 100, 200, 200, WS_POPUP | WS_VISIBLE, class_style);
    child = MakeChild(top, 1, 20, 20, 50, 50, WS_CHILD | WS_VISIBLE, class_style);
    // Creating and showing the windows produces messages of its own; they are delivered and
    // dropped here so that a test sees only what it causes.
    Pump();
    recorder().Clear();
  }
  // Goes through the whole log and keeps the latest match, or null when there is none. The pointer
  // leads into the log, so use it before the log is cleared or grows.
  const Record* Last(HWND hwnd, UINT message) const {
    const Record* found = nullptr;
    for (const Record& r : TheRecorder().log)
      if (r.hwnd == hwnd && r.message == message) found = &r;
    return found;
  }
  HWND top = nullptr;
  HWND child = nullptr;
};

TEST_F(Input, MouseMessagesGoToTheDeepestWindowInClientCoordinates) {
  MakeWindows();
  headless::MouseMove(130, 135);
  headless::MouseDown(130, 135);
  Pump();
  const Record* down = Last(child, WM_LBUTTONDOWN);
  ASSERT_NE(down, nullptr);
  // 130 - 120 and 135 - 120: the screen point measured from the child's client origin.
  EXPECT_EQ(GET_X_LPARAM(down->lparam), 10);
  EXPECT_EQ(GET_Y_LPARAM(down->lparam), 15);
  EXPECT_EQ(down->wparam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
  headless::MouseUp(130, 135);
  Pump();
  // The release reports the buttons still down after it, so MK_LBUTTON is gone.
  EXPECT_EQ(Last(child, WM_LBUTTONUP)->wparam & MK_LBUTTON, 0u);
  EXPECT_EQ(recorder().MessagesOf(top, {WM_LBUTTONDOWN, WM_LBUTTONUP}).size(), 0u);
}

TEST_F(Input, CaptureRoutesEveryMouseMessageToTheCapturingWindow) {
  MakeWindows();
  SetCapture(child);
  headless::MouseMove(250, 250);  // over the top-level window only
  headless::MouseMove(20, 20);    // over nothing at all
  headless::MouseUp(20, 20);
  Pump();
  // Both moves arrive, the one outside the two windows included, and in the order they were
  // injected.
  EXPECT_EQ(recorder().MessagesOf(child, {WM_MOUSEMOVE, WM_LBUTTONUP}),
            (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONUP}));
  EXPECT_TRUE(recorder().MessagesOf(top, {WM_MOUSEMOVE}).empty());
  const Record* up = Last(child, WM_LBUTTONUP);
  // The result is -100. GET_X_LPARAM keeps the sign; taken as an unsigned word it would read
  // 65436.
  EXPECT_EQ(GET_X_LPARAM(up->lparam), 20 - 120) << "client coordinates even outside";
  recorder().Clear();
  EXPECT_TRUE(ReleaseCapture());
  // There is no Pump() in between: the notice is sent while ReleaseCapture runs.
  EXPECT_EQ(recorder().MessagesOf(child, {WM_CAPTURECHANGED}),
            (std::vector<UINT>{WM_CAPTURECHANGED}));
  EXPECT_EQ(GetCapture(), nullptr);
  // The same point as before, which now goes to the window under the mouse.
  headless::MouseMove(250, 250);
  Pump();
  EXPECT_EQ(recorder().MessagesOf(top, {WM_MOUSEMOVE}).size(), 1u);
}

TEST_F(Input, TakingTheCaptureTellsThePreviousHolder) {
  MakeWindows();
  SetCapture(child);
  recorder().Clear();
  // SetCapture returns the window that held the capture, and that window's WM_CAPTURECHANGED names
  // the new holder in lparam.
  EXPECT_EQ(SetCapture(top), child);
  const Record* changed = Last(child, WM_CAPTURECHANGED);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(changed->lparam), top);
}

TEST_F(Input, TrackMouseEventReportsLeavingTheClientAreaOnce) {
  MakeWindows();
  // The mouse has to be over the child before the request is made; a request from outside is
  // answered at once, as a later test shows.
  headless::MouseMove(130, 130);
  Pump();
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, child, HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&track));
  headless::MouseMove(140, 140);  // still inside
  Pump();
  EXPECT_TRUE(recorder().MessagesOf(child, {WM_MOUSELEAVE}).empty());
  headless::MouseMove(250, 250);  // onto the parent
  // A second move outside, to show that one request gives a single report.
  headless::MouseMove(260, 260);
  Pump();
  EXPECT_EQ(recorder().MessagesOf(child, {WM_MOUSELEAVE}).size(), 1u);
  // TME_QUERY fills the structure with the request in force; a null window means there is none.
  TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
  TrackMouseEvent(&query);
  EXPECT_EQ(query.hwndTrack, nullptr) << "the request ends with the report";
}

TEST_F(Input, LeavingWhileCapturedIsReportedAndTheMouseStillGoesToTheCapture) {
  MakeWindows();
  headless::MouseMove(130, 130);
  headless::MouseDown(130, 130);
  Pump();
  SetCapture(child);
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, child, HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&track));
  // Drops the press and the first move, so the counts below cover only what happens after the
  // mouse leaves.
  recorder().Clear();
  headless::MouseMove(250, 250);  // off the child, the button still held
  headless::MouseUp(250, 250);
  Pump();
  EXPECT_EQ(recorder().MessagesOf(child, {WM_MOUSELEAVE, WM_LBUTTONUP}),
            (std::vector<UINT>{WM_MOUSELEAVE, WM_LBUTTONUP}))
      << "the leave report comes before the release";
  // The move off the child still goes to the child, because it holds the capture; the parent
  // underneath sees neither the move nor the release.
  EXPECT_EQ(recorder().MessagesOf(child, {WM_MOUSEMOVE}).size(), 1u);
  EXPECT_TRUE(recorder().MessagesOf(top, {WM_MOUSEMOVE, WM_LBUTTONUP}).empty());
}

TEST_F(Input, TrackMouseEventOutsideTheWindowReportsAtOnce) {
  MakeWindows();
  headless::MouseMove(250, 250);
  Pump();
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, child, HOVER_DEFAULT};
  // The mouse already rests outside the child, so the report comes without another move.
  TrackMouseEvent(&track);
  Pump();
  EXPECT_EQ(recorder().MessagesOf(child, {WM_MOUSELEAVE}).size(), 1u);
}

TEST_F(Input, FocusChangesSendKillFocusBeforeSetFocusWithTheOtherWindow) {
  MakeWindows();
  HWND second = MakeChild(top, 2, 100, 100, 50, 50);
  SetFocus(child);
  recorder().Clear();
  // SetFocus returns the window that had the focus. Each of the two messages then names the other
  // side in wparam: the loser learns who gains, the gainer who lost.
  EXPECT_EQ(SetFocus(second), child);
  const std::vector<std::pair<HWND, std::string>> names{{child, "child"}, {second, "second"}};
  EXPECT_EQ(recorder().Trace(names, {WM_KILLFOCUS, WM_SETFOCUS}),
            (std::vector<std::string>{"child:WM_KILLFOCUS", "second:WM_SETFOCUS"}));
  EXPECT_EQ(reinterpret_cast<HWND>(Last(child, WM_KILLFOCUS)->wparam), second);
  EXPECT_EQ(reinterpret_cast<HWND>(Last(second, WM_SETFOCUS)->wparam), child);
  EXPECT_EQ(GetFocus(), second);
  recorder().Clear();
  // Repeats the call for the window that already has the focus, the case in which nothing may be
  // logged.
  SetFocus(second);
  EXPECT_TRUE(recorder().log.empty()) << "focusing the focus window sends nothing";
}

TEST_F(Input, FocusInAnotherTopLevelWindowActivatesItFirst) {
  MakeWindows();
  HWND other = MakeTopLevel(400, 100, 100, 100);
  SetFocus(child);
  recorder().Clear();
  SetFocus(other);
  const std::vector<std::pair<HWND, std::string>> names{
      {top, "top"}, {child, "child"}, {other, "other"}};
  // The order is the point: the old top-level window is deactivated, the new one activated, and
  // only then does the focus move.
  EXPECT_EQ(
      recorder().Trace(names, {WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS}),
      (std::vector<std::string>{"top:WM_NCACTIVATE", "top:WM_ACTIVATE", "other:WM_NCACTIVATE",
                                "other:WM_ACTIVATE", "child:WM_KILLFOCUS", "other:WM_SETFOCUS"}));
  EXPECT_EQ(reinterpret_cast<HWND>(Last(child, WM_KILLFOCUS)->wparam), other)
      << "the old focus is told which window takes it";
  EXPECT_EQ(reinterpret_cast<HWND>(Last(other, WM_SETFOCUS)->wparam), child);
  EXPECT_EQ(GetActiveWindow(), other);
  recorder().Clear();
  // The focus returns to the child and not to the window being activated, so each top-level window
  // has to remember its last focus.
  SetActiveWindow(top);
  EXPECT_EQ(GetFocus(), child) << "activation gives the focus back to the last focused child";
}

TEST_F(Input, ActivatingAWindowThatTakesNoFocusStillTakesItFromTheOldWindow) {
  MakeWindows();
  HWND other = MakeTopLevel(400, 100, 100, 100, WS_POPUP | WS_VISIBLE);
  SetActiveWindow(top);
  SetFocus(child);
  HWND focus_while_deactivating = nullptr;
  // A hook that returns true answers the message with *r and keeps it from the default handling;
  // false lets it go on as usual.
  recorder().hook = [&](HWND h, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m != WM_ACTIVATE) return false;
    // This has to come before the test for the other window, since it watches the old window being
    // deactivated and notes where the focus is at that moment.
    if (h == top && LOWORD(w) == WA_INACTIVE) focus_while_deactivating = GetFocus();
    if (h != other) return false;
    *r = 0;  // answered without the default handling, which would set the focus
    return true;
  };
  recorder().Clear();
  SetActiveWindow(other);
  recorder().hook = nullptr;
  EXPECT_EQ(focus_while_deactivating, child) << "the focus is still there on WA_INACTIVE";
  EXPECT_EQ(recorder().MessagesOf(child, {WM_KILLFOCUS}).size(), 1u);
  // Nobody took the focus, because the hook swallowed the WM_ACTIVATE whose default handling would
  // have set it. The old child lost it all the same, and was told once.
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(Input, KeysGoToTheFocusWindowAndAltMakesSystemKeys) {
  MakeWindows();
  SetFocus(child);
  recorder().Clear();
  headless::KeyPress('Q', u'q');
  headless::KeyDown(VK_MENU);
  headless::KeyDown('X');
  headless::KeyUp('X');
  headless::KeyUp(VK_MENU);
  Pump();
  // The plain key gives down, character, up. Alt counts as a system key itself, so the rest reads
  // Alt down, X down, X up, Alt up, all as system messages.
  EXPECT_EQ(
      recorder().MessagesOf(child, {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP}),
      (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP,
                         WM_SYSKEYUP}));
  EXPECT_TRUE(recorder().MessagesOf(top, {WM_KEYDOWN}).empty());
}

TEST_F(Input, GetKeyStateFollowsInjectedKeys) {
  MakeWindows();
  SetFocus(child);
  std::vector<SHORT> seen;
  recorder().hook = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    // All keys are injected before Pump(), so Ctrl is already up again by then. GetKeyState must
    // give the state that belongs to the message being handled and not the latest one.
    if (m == WM_KEYDOWN) seen.push_back(GetKeyState(VK_CONTROL));
    return false;
  };
  headless::KeyDown(VK_CONTROL);
  headless::KeyPress('C', 0);
  headless::KeyUp(VK_CONTROL);
  Pump();
  // The first entry is Ctrl's own press, the second that of C. A negative value means the high bit
  // is set, that is, the key is down.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_LT(seen[1], 0) << "Ctrl is down while C is pressed";
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST_F(Input, AltF4AsksTheTopLevelWindowToClose) {
  MakeWindows();
  SetFocus(child);
  recorder().hook = [&](HWND h, UINT m, WPARAM w, LPARAM, LRESULT*) {
    // The low four bits of wparam are reserved in WM_SYSCOMMAND, so they are masked off before the
    // comparison. Returning true stops the command here; the default handling would go on to close
    // the window.
    return h == top && m == WM_SYSCOMMAND && (w & 0xFFF0) == SC_CLOSE;
  };
  headless::KeyDown(VK_MENU);
  headless::KeyPress(VK_F4);
  headless::KeyUp(VK_MENU);
  Pump();
  EXPECT_EQ(recorder().MessagesOf(top, {WM_SYSCOMMAND}).size(), 1u);
}

// One row of the table: a click at x 130, a pause of pause_ms on the input clock, then a click dx
// pixels to the right. The second press has to arrive as second_message.
struct ClickCase {
  const char* name;
  UINT class_style;
  DWORD pause_ms;
  int dx;
  UINT second_message;
};

TEST_F(Input, DoubleClicksNeedTheClassStyleAndComeWithinTimeAndDistance) {
  // Each of the last three rows breaks a single condition: the class style, the time (600 ms) or
  // the distance (5 pixels). The first row shows that 1 pixel is still close enough.
  const ClickCase cases[] = {
      {"fast and close", CS_DBLCLKS, 0, 1, WM_LBUTTONDBLCLK},
      {"class without CS_DBLCLKS", 0, 0, 0, WM_LBUTTONDOWN},
      {"too slow", CS_DBLCLKS, 600, 0, WM_LBUTTONDOWN},
      {"too far", CS_DBLCLKS, 0, 5, WM_LBUTTONDOWN},
  };
  for (const ClickCase& c : cases) {
    MakeWindows(c.class_style);
    headless::Click(130, 130);
    // Moves the input clock without waiting, so the slow case takes no real time.
    headless::AdvanceInputClock(c.pause_ms);
    headless::Click(130 + c.dx, 130);
    Pump();
    EXPECT_EQ(recorder().MessagesOf(child, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, c.second_message}))
        << c.name;
    // The class style changes from row to row, so each row gets windows of its own. The second on
    // the input clock keeps its first click from pairing with the last one before it.
    DestroyWindow(top);
    headless::AdvanceInputClock(1000);
  }
}

TEST_F(Input, ATripleClickIsADoubleClickAndThenAPress) {
  MakeWindows(CS_DBLCLKS);
  for (int i = 0; i < 3; ++i) headless::Click(130, 130);
  Pump();
  // The double click uses up the first two presses; the third starts a new count and is a plain
  // press again.
  EXPECT_EQ(recorder().MessagesOf(child, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(Input, DisabledWindowsGetNoMouseOrKeyboardInput) {
  MakeWindows();
  SetFocus(child);
  // Only the top-level window is disabled. The child's own flag stays on, and yet it loses the
  // focus and gets no input.
  EnableWindow(top, FALSE);
  EXPECT_FALSE(IsWindowEnabled(top));
  EXPECT_EQ(GetFocus(), nullptr) << "disabling takes the focus away";
  recorder().Clear();
  headless::Click(130, 130);
  // The first click was over the child, this one over the disabled window itself.
  headless::Click(250, 250);
  headless::KeyPress('A', u'a');
  Pump();
  // Looks at the log of all windows, so input that strays to another window would be noticed as
  // well.
  for (const Record& r : recorder().log) {
    EXPECT_FALSE(r.message >= WM_MOUSEFIRST && r.message <= WM_MOUSELAST) << MessageName(r.message);
    EXPECT_FALSE(r.message >= WM_KEYFIRST && r.message <= WM_KEYLAST) << MessageName(r.message);
  }
  // Now the other way round: the parent takes input and the child does not, so the click passes
  // through to the parent.
  EnableWindow(top, TRUE);
  EnableWindow(child, FALSE);
  headless::Click(130, 130);
  Pump();
  EXPECT_TRUE(recorder().MessagesOf(child, {WM_LBUTTONDOWN}).empty());
  EXPECT_EQ(recorder().MessagesOf(top, {WM_LBUTTONDOWN}).size(), 1u)
      << "a click on a disabled child goes to its parent";
}

TEST_F(Input, APressOnADisabledOwnerActivatesItsEnabledPopup) {
  MakeWindows();
  // For a WS_POPUP window the parent argument names the owner, which ties the popup to the
  // disabled window.
  HWND popup = CreateWindowExW(0, RecordingClass(), u"", WS_POPUP | WS_VISIBLE, 600, 100, 50, 50,
                               top, nullptr, nullptr, nullptr);
  EnableWindow(top, FALSE);
  // Creating the popup may have activated it already. Clearing the active window first makes sure
  // the click is what brings it forward.
  SetActiveWindow(nullptr);
  headless::Click(250, 250);
  Pump();
  EXPECT_EQ(GetActiveWindow(), popup);
  EXPECT_TRUE(recorder().MessagesOf(top, {WM_LBUTTONDOWN}).empty());
}

TEST_F(Input, AModalRunHandsActivationToThePopupAndBackToItsOwner) {
  MakeWindows();
  ASSERT_EQ(GetActiveWindow(), top);
  EnableWindow(top, FALSE);
  // Created without WS_VISIBLE, so that showing it through SetWindowPos is the step that activates
  // it.
  HWND dialog = CreateWindowExW(0, RecordingClass(), u"", WS_POPUP, 0, 0, 50, 50, top, nullptr,
                                nullptr, nullptr);
  SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetActiveWindow(), dialog);
  // Hidden but not destroyed: the dialog stays the active window for as long as its owner is
  // disabled.
  SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetActiveWindow(), dialog) << "the disabled owner cannot take over yet";
  EnableWindow(top, TRUE);
  SetActiveWindow(top);
  EXPECT_EQ(GetActiveWindow(), top);
  // The owner is active already, so destroying the hidden dialog must not move the activation
  // again.
  DestroyWindow(dialog);
  EXPECT_EQ(GetActiveWindow(), top);
}

TEST_F(Input, EnableWindowSendsWmEnableAndReportsThePreviousState) {
  MakeWindows();
  // The return value tells whether the window was disabled before: no, yes, yes. The second call
  // changes nothing and sends nothing, hence two WM_ENABLE for three calls.
  EXPECT_FALSE(EnableWindow(child, FALSE));
  EXPECT_TRUE(EnableWindow(child, FALSE));
  EXPECT_TRUE(EnableWindow(child, TRUE));
  EXPECT_EQ(recorder().MessagesOf(child, {WM_ENABLE}), (std::vector<UINT>{WM_ENABLE, WM_ENABLE}));
}

TEST_F(Input, SetCursorMessageCarriesTheHitCodeAndMouseMessage) {
  MakeWindows();
  // WM_SETCURSOR is normally left out of the log, so the list of ignored messages is emptied here.
  // The last line of the test restores it from a fresh Recorder.
  recorder().ignored.clear();
  recorder().Clear();
  headless::MouseDown(130, 130);
  Pump();
  const Record* set_cursor = Last(child, WM_SETCURSOR);
  ASSERT_NE(set_cursor, nullptr);
  // The window under the mouse is in wparam; lparam holds the hit code in its low word and the
  // mouse message that caused the question in its high word.
  EXPECT_EQ(reinterpret_cast<HWND>(set_cursor->wparam), child);
  EXPECT_EQ(LOWORD(set_cursor->lparam), HTCLIENT);
  EXPECT_EQ(HIWORD(set_cursor->lparam), WM_LBUTTONDOWN);
  EXPECT_NE(Last(top, WM_SETCURSOR), nullptr) << "DefWindowProcW asks the parent first";
  EXPECT_EQ(headless::CurrentCursorId(), 32512) << "the class cursor";
  headless::MouseUp(130, 130);
  Pump();
  recorder().ignored = Recorder{}.ignored;
}

TEST_F(Input, AParentCanTakeTheCursorDecision) {
  MakeWindows();
  // TRUE from the parent ends the question, so the child's class cursor does not replace the hand.
  recorder().hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (h != top || m != WM_SETCURSOR) return false;
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    *r = TRUE;
    return true;
  };
  headless::MouseMove(130, 130);
  Pump();
  // The number of IDC_HAND, which the hook loaded and set.
  EXPECT_EQ(headless::CurrentCursorId(), 32649);
}

TEST_F(Input, ClickingAnInactiveWindowActivatesItUnlessItDeclines) {
  MakeWindows();
  HWND other = MakeTopLevel(400, 100, 100, 100);
  // The window made last has become the active one, so the click on the first window below really
  // is a click on an inactive window.
  ASSERT_EQ(GetActiveWindow(), other);
  recorder().Clear();
  headless::Click(130, 130);
  Pump();
  EXPECT_EQ(GetActiveWindow(), top);
  const Record* activate = Last(top, WM_ACTIVATE);
  ASSERT_NE(activate, nullptr);
  EXPECT_EQ(LOWORD(activate->wparam), WA_CLICKACTIVE);
  // The window under the mouse is asked before the press reaches it. Here the default answer
  // allows both the activation and the press.
  EXPECT_EQ(recorder().MessagesOf(child, {WM_MOUSEACTIVATE, WM_LBUTTONDOWN}),
            (std::vector<UINT>{WM_MOUSEACTIVATE, WM_LBUTTONDOWN}));
  recorder().hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (h != other || m != WM_MOUSEACTIVATE) return false;
    *r = MA_NOACTIVATEANDEAT;
    return true;
  };
  recorder().Clear();
  // Point (450, 150) is inside the other window. The hook's answer refuses the activation and
  // drops the press, so the first window stays active.
  headless::Click(450, 150);
  Pump();
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_TRUE(recorder().MessagesOf(other, {WM_LBUTTONDOWN}).empty()) << "the click was eaten";
}

TEST_F(Input, TheDesktopsCloseRequestArrivesAsSystemClose) {
  MakeWindows();
  headless::RequestClose(top);
  Pump();
  EXPECT_FALSE(IsWindow(top)) << "SC_CLOSE, WM_CLOSE, DestroyWindow";
}

TEST_F(Input, TheWheelGoesToTheFocusWindowAndDefaultHandlingPassesItUp) {
  MakeWindows();
  SetFocus(child);
  recorder().Clear();
  // The mouse is over the parent, outside the child. The child gets the wheel because it has the
  // focus.
  headless::Wheel(250, 250, -WHEEL_DELTA);
  Pump();
  const Record* own = Last(child, WM_MOUSEWHEEL);
  ASSERT_NE(own, nullptr);
  // The distance is signed, and negative when the wheel turns towards the user.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(own->wparam), -WHEEL_DELTA);
  EXPECT_EQ(GET_X_LPARAM(own->lparam), 250) << "screen coordinates";
  // The child does not handle the message, so DefWindowProcW hands it on to the parent.
  EXPECT_NE(Last(top, WM_MOUSEWHEEL), nullptr);
}

TEST_F(Input, TheCursorPositionFollowsInputAndSetCursorPos) {
  MakeWindows();
  headless::MouseMove(140, 150);
  Pump();
  POINT p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 140);
  EXPECT_EQ(p.y, 150);
  // Takes effect at once; no Pump() is needed before the position is read back.
  SetCursorPos(10, 20);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
}

TEST_F(Input, TheCaretIsCreatedHiddenAndCountsItsHides) {
  MakeWindows();
  ASSERT_TRUE(CreateCaret(child, nullptr, 1, 12));
  EXPECT_TRUE(SetCaretPos(4, 5));
  POINT p;
  ASSERT_TRUE(GetCaretPos(&p));
  EXPECT_EQ(p.x, 4);
  EXPECT_EQ(p.y, 5);
  EXPECT_FALSE(ShowCaret(top)) << "only the owner shows it";
  // A new caret starts out hidden once, so a single ShowCaret by its owner is enough to show it.
  EXPECT_TRUE(ShowCaret(child));
  EXPECT_TRUE(HideCaret(child));
  // Hiding a hidden caret succeeds too and is counted; it would take as many ShowCaret calls to
  // bring the caret back.
  EXPECT_TRUE(HideCaret(child));
  EXPECT_TRUE(DestroyCaret());
  EXPECT_FALSE(DestroyCaret());
  // The first caret is gone, so another is made to see what happens when its window is destroyed.
  CreateCaret(child, nullptr, 1, 12);
  DestroyWindow(child);
  EXPECT_FALSE(GetCaretPos(&p)) << "the caret goes with its window";
}

TEST_F(Input, DestroyingTheFocusedChildMovesTheFocusToItsParent) {
  MakeWindows();
  SetFocus(child);
  recorder().Clear();
  // The focus must not stay with a dead handle. The parent receives it and is told exactly once.
  DestroyWindow(child);
  EXPECT_EQ(GetFocus(), top);
  EXPECT_EQ(recorder().MessagesOf(top, {WM_SETFOCUS}).size(), 1u);
}

// The keyboard cues of a tree start hidden; a change asked by any window goes to the
// top-level window, which applies it to itself and every window below (WM_UPDATEUISTATE),
// and a child made later starts with its parent's cues.
TEST_F(Input, KeyboardCuesChangeForTheWholeTreeFromItsTop) {
  MakeWindows();
  const WPARAM hidden = UISF_HIDEFOCUS | UISF_HIDEACCEL;
  EXPECT_EQ(static_cast<WPARAM>(SendMessageW(top, WM_QUERYUISTATE, 0, 0)), hidden);
  EXPECT_EQ(static_cast<WPARAM>(SendMessageW(child, WM_QUERYUISTATE, 0, 0)), hidden);
  HWND grandchild = MakeChild(child, 2, 0, 0, 10, 10);
  recorder().Clear();
  // The request climbs from the grandchild through the child to the top, which then sends the
  // update down. Only the accelerator flag is cleared, so UISF_HIDEFOCUS is what remains in all
  // three windows.
  SendMessageW(grandchild, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
  EXPECT_EQ(recorder().MessagesOf(top, {WM_CHANGEUISTATE, WM_UPDATEUISTATE}),
            (std::vector<UINT>{WM_CHANGEUISTATE, WM_UPDATEUISTATE}));
  EXPECT_EQ(recorder().MessagesOf(grandchild, {WM_UPDATEUISTATE}).size(), 1u);
  for (HWND window : {top, child, grandchild})
    EXPECT_EQ(SendMessageW(window, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS);
  // Nothing to change: no update goes down.
  recorder().Clear();
  // The flag is clear already, so this request must end without an update.
  SendMessageW(child, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
  EXPECT_TRUE(recorder().MessagesOf(child, {WM_UPDATEUISTATE}).empty());
  HWND later = MakeChild(top, 3, 0, 0, 10, 10);
  EXPECT_EQ(SendMessageW(later, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS);
  // Two requests from different windows, read at a third: UISF_HIDEFOCUS becomes both flags, then
  // UISF_HIDEACCEL alone. That the child shows the result proves that each change reached the
  // whole tree.
  SendMessageW(later, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL), 0);
  SendMessageW(top, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  EXPECT_EQ(SendMessageW(child, WM_QUERYUISTATE, 0, 0), UISF_HIDEACCEL);
}

// Caps Lock's toggle flips on each press of the key, as GetKeyState reports it.
TEST_F(Input, CapsLockTogglesOnEachPress) {
  MakeWindows();
  SetFocus(child);
  // The low bit is the toggle; the high bit would say whether the key is down. The starting value
  // is noted because the toggle need not be off when the test begins.
  const int before = GetKeyState(VK_CAPITAL) & 1;
  headless::KeyPress(VK_CAPITAL, 0);
  Pump();
  EXPECT_NE(GetKeyState(VK_CAPITAL) & 1, before);
  headless::KeyPress(VK_CAPITAL, 0);
  Pump();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, before);
}

// The virtual screen has no desktop to ask about assistive technology.
TEST_F(Input, NoScreenReaderQuestionOnTheVirtualScreen) {
  BOOL on = TRUE;
  // The call has to fail with a reason, so that a caller can tell "cannot say" from an answer of
  // no.
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETSCREENREADER, 0, &on, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

}  // namespace
}  // namespace window_tests
