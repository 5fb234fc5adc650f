// The EDIT control's keyboard editing and messages as a Windows edit box has them: typing,
// keyboard selection, limits, undo, notifications, styles, subclassing.
#include "controls_test_support.h"

namespace controls_tests {
namespace {

namespace headless = platform::headless;

using EditControl = ControlsTest;

// A program that superclasses asks for the class before it creates an edit box, so these lookups
// run before the test has made any control.
TEST_F(EditControl, ClassExistsBeforeAnyWindowForSuperclassing) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  ASSERT_NE(GetClassInfoExW(nullptr, u"EDIT", &wc), 0);
  EXPECT_NE(wc.lpfnWndProc, nullptr);
  EXPECT_TRUE(wc.style & CS_DBLCLKS);
  ASSERT_NE(GetClassInfoExW(nullptr, TOOLTIPS_CLASSW, &wc), 0);
  ASSERT_NE(GetClassInfoExW(nullptr, WC_LISTVIEWW, &wc), 0);
}

// A superclass of "EDIT": its own class name, the control's procedure behind its own.
WNDPROC g_edit_proc = nullptr;
int g_superclass_chars = 0;

// Counts characters and hands everything to the saved edit procedure. g_edit_proc must be set
// before a window of this class is created, since creation already sends messages here.
LRESULT CALLBACK SuperclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CHAR) ++g_superclass_chars;
  return CallWindowProcW(g_edit_proc, hwnd, message, wparam, lparam);
}

TEST_F(EditControl, SuperclassOfEditWorksThroughTheOriginalProcedure) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  ASSERT_NE(GetClassInfoExW(nullptr, u"EDIT", &wc), 0);
  // The class and the globals outlive the test, so a repeated run in the same process skips the
  // registration, which would fail for a name already taken.
  if (!g_edit_proc) {
    g_edit_proc = wc.lpfnWndProc;
    // The rest of the structure stays as the edit class gave it, including its style and the extra
    // window bytes the original procedure may rely on.
    wc.lpfnWndProc = SuperclassProc;
    wc.lpszClassName = u"SuperEdit";
    ASSERT_NE(RegisterClassExW(&wc), 0);
  }
  g_superclass_chars = 0;
  HWND edit = CreateWindowExW(0, u"SuperEdit", u"start", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10,
                              10, 150, 24, parent(), reinterpret_cast<HMENU>(3), nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(TextOf(edit), u"start");
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 5, 5);
  Type(u"ed");
  Pump();
  EXPECT_EQ(TextOf(edit), u"started");
  EXPECT_EQ(g_superclass_chars, 2);
  EXPECT_EQ(Log().CodesFrom(edit).back(), EN_CHANGE);
}

TEST_F(EditControl, TypedCharactersArriveAndControlCharactersAreIgnored) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  SetFocus(edit);
  Type(u"ab c");
  // Both keys come with a character (0x1B and a tab), so the box has to drop it itself; neither
  // the text nor the caret at 4 may change.
  headless::KeyPress(VK_ESCAPE, 0x1B);
  headless::KeyPress(VK_TAB, u'\t');
  Pump();
  EXPECT_EQ(TextOf(edit), u"ab c");
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{4}, DWORD{4}));
}

TEST_F(EditControl, BackspaceDeleteAndArrowsEdit) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL, u"abcd");
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 4, 4);
  headless::KeyPress(VK_BACK, 0x08);  // abc|
  headless::KeyPress(VK_LEFT);        // ab|c
  headless::KeyPress(VK_LEFT);        // a|bc
  headless::KeyPress(VK_DELETE);      // a|c
  // From a|c, Home gives |ac, X makes X|ac, End moves to Xac| and Y completes XacY.
  headless::KeyPress(VK_HOME);
  Type(u"X");  // X|ac
  headless::KeyPress(VK_END);
  Type(u"Y");
  Pump();
  EXPECT_EQ(TextOf(edit), u"XacY");
}

// The words of the text start at 0, 4 and 8 and its end is 13; the expected pairs follow from
// those. The steps build on each other: the caret left at 4 by the first one is the anchor for the
// selections up to Ctrl+A.
TEST_F(EditControl, ShiftArrowsAndCtrlArrowsSelectByCharacterAndWord) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL, u"one two three");
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, 0);
  PressWith(VK_CONTROL, VK_RIGHT);
  Pump();
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{4}, DWORD{4}));
  headless::KeyDown(VK_SHIFT);
  headless::KeyPress(VK_RIGHT);
  headless::KeyPress(VK_RIGHT);
  headless::KeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{4}, DWORD{6}));
  // From 6 the caret jumps back to the word start at 4, which is also the anchor, so the selection
  // becomes empty.
  headless::KeyDown(VK_SHIFT);
  headless::KeyDown(VK_CONTROL);
  headless::KeyPress(VK_LEFT);
  headless::KeyUp(VK_CONTROL);
  headless::KeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{4}, DWORD{4}));
  headless::KeyDown(VK_SHIFT);
  headless::KeyPress(VK_END);
  headless::KeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{4}, DWORD{13}));
  PressWith(VK_CONTROL, 'A', 0x01);
  Pump();
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{0}, DWORD{13}));
  Type(u"z");
  Pump();
  EXPECT_EQ(TextOf(edit), u"z");
}

// EM_GETSEL reports the lower end first, so 4 to 1 comes back as 1 to 4. An end of -1 stands for
// the end of the text, a start of -1 drops the selection, and 99 is cut to the length of 5.
TEST_F(EditControl, EmSetSelCoversAllNoneAndReversedRanges) {
  HWND edit = MakeEdit(0, u"hello");
  SendMessageW(edit, EM_SETSEL, 0, -1);
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{0}, DWORD{5}));
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(SelectionOf(edit).first, SelectionOf(edit).second);
  SendMessageW(edit, EM_SETSEL, 4, 1);
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{1}, DWORD{4}));
  SendMessageW(edit, EM_SETSEL, 2, 99);
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{2}, DWORD{5}));
  // Without pointers the answer is packed in the result: start 2 in the low word, end 5 in the
  // high word.
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELONG(2, 5));
}

// The user hears the limit: each refused key and each cut paste sounds the desktop's beep.
// Text the program puts in is cut silently.
TEST_F(EditControl, LimitStopsTypingAndCutsPastesWithEnMaxTextAndABeep) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  SendMessageW(edit, EM_LIMITTEXT, 4, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 4);
  SetFocus(edit);
  const int beeps = platform::headless::BeepCount();
  Type(u"abcdef");
  Pump();
  EXPECT_EQ(TextOf(edit), u"abcd");
  const auto codes = Log().CodesFrom(edit);
  // Of six keys, a to d fit the limit of 4; e and f are refused, each with its own notification
  // and beep.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 2);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 4);
  EXPECT_EQ(platform::headless::BeepCount(), beeps + 2);

  // Replacing b and c leaves two characters, so two of 123456 fit and the text is a12d. The cut
  // paste beeps once, not once per lost character.
  SendMessageW(edit, EM_SETSEL, 1, 3);
  PutClipboardText(u"123456");
  PressWith(VK_CONTROL, 'V', 0x16);
  Pump();
  EXPECT_EQ(TextOf(edit), u"a12d");
  EXPECT_EQ(platform::headless::BeepCount(), beeps + 3);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"wxyz-and-more"));
  EXPECT_EQ(TextOf(edit), u"wxyz");
  EXPECT_EQ(platform::headless::BeepCount(), beeps + 3);
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

TEST_F(EditControl, DefaultLimitIs32767Characters) {
  HWND edit = MakeEdit(0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 32767);
}

// Undo takes back four keys in one step, and a second undo brings them back, so an undo can itself
// be undone.
TEST_F(EditControl, CtrlZUndoesTheTypingRunAndRedoesOnTheSecondPress) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL, u"start ");
  EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 6, 6);
  Type(u"more");
  Pump();
  EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  PressWith(VK_CONTROL, 'Z', 0x1A);
  Pump();
  EXPECT_EQ(TextOf(edit), u"start ");
  EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(TextOf(edit), u"start more");
  SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  // EM_REPLACESEL is undoable only when asked.
  SendMessageW(edit, EM_SETSEL, 10, 10);
  // This edit is not undoable and leaves nothing to undo. The next one is, and undoing it removes
  // the ? while the ! stays.
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"!"));
  EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"?"));
  EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(TextOf(edit), u"start more!");
}

TEST_F(EditControl, NotificationsComeAsUpdateThenChangeForEachEdit) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  SetFocus(edit);
  Pump();
  EXPECT_EQ(Log().CodesFrom(edit), (std::vector<WORD>{EN_SETFOCUS}));
  Log().commands.clear();
  Type(u"ab");
  headless::KeyPress(VK_BACK, 0x08);
  Pump();
  EXPECT_EQ(Log().CodesFrom(edit),
            (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  Log().commands.clear();
  // Moving the caret or the selection tells nothing; WM_SETTEXT tells as an edit does.
  SendMessageW(edit, EM_SETSEL, 0, 1);
  headless::KeyPress(VK_HOME);
  Pump();
  EXPECT_TRUE(Log().CodesFrom(edit).empty());
  SetWindowTextW(edit, u"set");
  EXPECT_EQ(Log().CodesFrom(edit), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(TextOf(edit), u"set");
  Log().commands.clear();
  SetFocus(nullptr);
  EXPECT_EQ(Log().CodesFrom(edit), (std::vector<WORD>{EN_KILLFOCUS}));
}

// The parent gets EN_CHANGE for typing but not for text the program sets, unlike the single-line
// box in the test before.
TEST_F(EditControl, MultiLineBoxSendsNoChangeForWmSetTextButDoesForTyping) {
  HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, u"", 1, RECT{10, 10, 210, 90});
  SetFocus(edit);
  Pump();
  Log().commands.clear();
  SetWindowTextW(edit, u"one\r\ntwo");
  const std::vector<WORD> codes = Log().CodesFrom(edit);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 0);
  EXPECT_EQ(TextOf(edit), u"one\r\ntwo");
  Log().commands.clear();
  Type(u"x");
  Pump();
  EXPECT_EQ(Log().CodesFrom(edit), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
}

TEST_F(EditControl, NumberStyleRefusesNonDigitsWhenTyped) {
  HWND edit = MakeEdit(ES_NUMBER);
  SetFocus(edit);
  Type(u"1a2.3");
  Pump();
  EXPECT_EQ(TextOf(edit), u"123");
}

TEST_F(EditControl, ReadOnlyRefusesEditsButSelectsAndCopies) {
  HWND edit = MakeEdit(ES_READONLY, u"fixed");
  SetFocus(edit);
  Type(u"x");
  headless::KeyPress(VK_BACK, 0x08);
  headless::KeyPress(VK_DELETE);
  // The clipboard holds other text before Ctrl+C, so finding the box's text there afterwards
  // proves the copy, and the unchanged box proves that the paste was refused.
  PutClipboardText(u"paste");
  PressWith(VK_CONTROL, 'V', 0x16);
  PressWith(VK_CONTROL, 'A', 0x01);
  PressWith(VK_CONTROL, 'C', 0x03);
  Pump();
  EXPECT_EQ(TextOf(edit), u"fixed");
  EXPECT_EQ(ClipboardText(), u"fixed");
  SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
  EXPECT_FALSE(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY);
  // Ctrl+A left the whole text selected, so the ! replaces it rather than joining it.
  Type(u"!");
  Pump();
  EXPECT_EQ(TextOf(edit), u"!");
}

TEST_F(EditControl, EnterMakesALineOnlyInAMultiLineBoxThatWantsReturn) {
  struct Case {
    DWORD style;
    const char16_t* expected;
    LRESULT lines;
  };
  // Enter changes the text in the last row alone; a multi-line box without ES_WANTRETURN ignores
  // it just as a single-line box does.
  const Case cases[] = {
      {0, u"ab", 1},
      {ES_MULTILINE, u"ab", 1},
      {ES_MULTILINE | ES_WANTRETURN, u"a\r\nb", 2},
  };
  for (const Case& c : cases) {
    HWND edit = MakeEdit(c.style | ES_AUTOVSCROLL, u"", 1, RECT{10, 10, 210, 90});
    SetFocus(edit);
    Type(u"a");
    headless::KeyPress(VK_RETURN, u'\r');
    Type(u"b");
    Pump();
    EXPECT_EQ(TextOf(edit), c.expected) << "style " << c.style;
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), c.lines) << "style " << c.style;
    DestroyWindow(edit);
  }
}

// Without vertical scrolling the box refuses a line that would not show and says so with
// EN_MAXTEXT; ES_AUTOVSCROLL or WS_VSCROLL lifts this.
TEST_F(EditControl, MultiLineBoxWithoutAutoVScrollTakesOnlyTheLinesThatShow) {
  struct Case {
    DWORD style;
    bool hide_bar;
    bool scrolls;
  };
  const Case cases[] = {
      {ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL, false, false},
      {ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | ES_AUTOVSCROLL, false, true},
      {ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | WS_VSCROLL, false, true},
      // A bar hidden until the text needs it does not stop the text from growing.
      {ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | WS_VSCROLL, true, true},
  };
  for (const Case& c : cases) {
    // Room for a few lines of the system font, far fewer than twelve.
    HWND edit = MakeEdit(c.style, u"", 1, RECT{10, 10, 210, 60});
    if (c.hide_bar) ShowScrollBar(edit, SB_VERT, FALSE);
    SetFocus(edit);
    Pump();
    Log().commands.clear();
    for (int i = 0; i < 12; ++i) {
      Type(u"x");
      headless::KeyPress(VK_RETURN, u'\r');
    }
    Pump();
    const LRESULT lines = SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
    const std::vector<WORD> codes = Log().CodesFrom(edit);
    if (c.scrolls) {
      EXPECT_EQ(lines, 13) << "style " << c.style;
      EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 0) << "style " << c.style;
    } else {
      // How many lines fit in a box 50 high depends on the font, so the test accepts a range
      // instead of an exact number.
      EXPECT_GE(lines, 1) << "style " << c.style;
      EXPECT_LT(lines, 6) << "style " << c.style;
      EXPECT_GT(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 0) << "style " << c.style;
      // What was refused is the line that would not show; the lines that do show stay.
      EXPECT_EQ(TextOf(edit).substr(0, 1), u"x") << "style " << c.style;
    }
    DestroyWindow(edit);
  }
}

TEST_F(EditControl, GetTextFillsWhatTheBufferHoldsAndNullRequestsAreHarmless) {
  HWND edit = MakeEdit(0, u"abcdef");
  WCHAR small[4] = {u'x', u'x', u'x', u'x'};
  // The size of 4 includes the null, so three characters are copied and 3 is returned.
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)), 3);
  EXPECT_EQ(std::u16string(small), u"abc");
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(small)), 0);
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 10, 0), 0);
  // Null strings and null pointers must be taken without a crash. WM_SETTEXT with null empties the
  // box, and the checks below work on that empty text.
  SendMessageW(edit, EM_REPLACESEL, TRUE, 0);
  SendMessageW(edit, EM_GETSEL, 0, 0);
  SendMessageW(edit, WM_SETTEXT, 0, 0);
  EXPECT_EQ(TextOf(edit), u"");
  EXPECT_EQ(SendMessageW(edit, EM_POSFROMCHAR, 99, 0), -1);
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 5, 0), -1);
  SendMessageW(edit, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{0}, DWORD{0}));
}

TEST_F(EditControl, ReplaceSelBeyondTheLimitKeepsWhatFits) {
  HWND edit = MakeEdit(0);
  SendMessageW(edit, EM_LIMITTEXT, 10, 0);
  const std::u16string big(100000, u'z');
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(big.c_str()));
  EXPECT_EQ(GetWindowTextLengthW(edit), 10);
  const auto codes = Log().CodesFrom(edit);
  // One message brings one EN_MAXTEXT however much is cut, here 99,990 of 100,000 characters.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 1);
}

// The parent destroys the box in the middle of the box's own edit, while its code is still waiting
// for the notification to return. That code must not touch the control's state afterwards, and the
// b that was typed next has lost its window.
TEST_F(EditControl, ControlDestroyedByItsParentDuringANotificationIsLeftAlone) {
  HWND edit = MakeEdit(0);
  Log().hook = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
    if (m == WM_COMMAND && HIWORD(w) == EN_UPDATE) DestroyWindow(reinterpret_cast<HWND>(l));
    return false;
  };
  SetFocus(edit);
  Type(u"ab");
  Pump();
  EXPECT_FALSE(IsWindow(edit));
}

// Zero stands for the system font until another is set. The font used here is a stock object, so
// the test does not delete it.
TEST_F(EditControl, FontIsKeptForWmGetFont) {
  HWND edit = MakeEdit(0);
  EXPECT_EQ(SendMessageW(edit, WM_GETFONT, 0, 0), 0);
  auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)), font);
}

TEST_F(EditControl, SubclassSeesTheMessagesFirst) {
  HWND edit = MakeEdit(0);
  // Static, so that the lambda needs no capture and converts to a plain subclass procedure. It is
  // zeroed separately because a repeated run in the same process would keep the old count.
  static int chars = 0;
  chars = 0;
  auto proc = [](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
    if (m == WM_CHAR) {
      ++chars;
      // Returning without DefSubclassProc keeps the character from the edit box, so three are
      // counted but just a and b arrive.
      if (w == u'x') return 0;  // swallowed
    }
    return DefSubclassProc(h, m, w, l);
  };
  ASSERT_TRUE(SetWindowSubclass(edit, proc, 1, 0));
  SetFocus(edit);
  Type(u"axb");
  Pump();
  EXPECT_EQ(chars, 3);
  EXPECT_EQ(TextOf(edit), u"ab");
}

}  // namespace
}  // namespace controls_tests
