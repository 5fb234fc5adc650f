// What the EDIT control shows: the password character, lines and wrapping, scrolling and
// scroll bars, the caret, and the parent's colours.
#include <functional>
#include <vector>

#include "controls_test_support.h"

namespace controls_tests {
namespace {

namespace headless = platform::headless;

using EditControl = ControlsTest;

// Two masked boxes with different four-character texts and a plain box holding the second one's
// text stand 40 pixels apart, so their pixels can be compared within a single picture of the
// parent.
TEST_F(EditControl, PasswordBoxMasksItsDisplayButGetTextGivesTheText) {
  HWND secret = MakeEdit(ES_PASSWORD | ES_AUTOHSCROLL, u"abcd", 1, RECT{10, 10, 150, 34});
  MakeEdit(ES_PASSWORD | ES_AUTOHSCROLL, u"wxyz", 2, RECT{10, 50, 150, 74});
  HWND plain = MakeEdit(ES_AUTOHSCROLL, u"wxyz", 3, RECT{10, 90, 150, 114});
  EXPECT_EQ(SendMessageW(secret, EM_GETPASSWORDCHAR, 0, 0), u'*');
  EXPECT_EQ(TextOf(secret), u"abcd");
  UpdateWindow(parent());
  Pump();
  headless::Picture picture;
  ASSERT_TRUE(headless::ReadPixels(parent(), &picture));
  // Copies the 140 x 24 pixels that a box covers in the parent. The boxes share their x range and
  // their height, so the top (10, 50 or 90) is enough to choose one.
  auto row_band = [&](int top) {
    std::vector<std::uint32_t> band;
    for (int y = top; y < top + 24; ++y)
      for (int x = 10; x < 150; ++x) band.push_back(picture.At(x, y));
    return band;
  };
  // Same length, different texts: the same picture. The plain box differs.
  EXPECT_EQ(row_band(10), row_band(50));
  // Both boxes hold "wxyz" and differ in style only by ES_PASSWORD. Without this check the
  // comparison above would also pass if no text were drawn at all.
  EXPECT_NE(row_band(50), row_band(90));

  // Password character 0 shows the text and drops ES_PASSWORD.
  SendMessageW(secret, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_FALSE(GetWindowLongW(secret, GWL_STYLE) & ES_PASSWORD);
  SendMessageW(plain, EM_SETPASSWORDCHAR, u'*', 0);
  EXPECT_TRUE(GetWindowLongW(plain, GWL_STYLE) & ES_PASSWORD);
}

// The clipboard is filled with a known text first, so that a copy which got through would show as
// a replaced "before". The keyboard shortcuts and the direct messages are tried separately, since
// a control may handle them on different paths.
TEST_F(EditControl, PasswordBoxNeverCopiesOrCutsItsText) {
  HWND secret = MakeEdit(ES_PASSWORD | ES_AUTOHSCROLL, u"hunter2");
  PutClipboardText(u"before");
  SetFocus(secret);
  // 0 to -1 selects the whole text. Without a selection there would be nothing to copy or cut, and
  // the test would pass whatever the control did.
  SendMessageW(secret, EM_SETSEL, 0, -1);
  // Control with a letter types the control character numbered by the letter's place in the
  // alphabet: 3 for C, 24 (0x18) for X. The Insert and Delete combinations below type no
  // character.
  PressWith(VK_CONTROL, 'C', 0x03);
  PressWith(VK_CONTROL, 'X', 0x18);
  PressWith(VK_CONTROL, VK_INSERT);
  PressWith(VK_SHIFT, VK_DELETE);
  Pump();
  SendMessageW(secret, WM_COPY, 0, 0);
  SendMessageW(secret, WM_CUT, 0, 0);
  EXPECT_EQ(ClipboardText(), u"before");
  // A refused cut must also leave the text in place, not just keep it off the clipboard.
  EXPECT_EQ(TextOf(secret), u"hunter2");
}

// The same text goes into two boxes of equal size, one of them with ES_AUTOHSCROLL. That style
// keeps the text on one line, so the line count tells wrapping and scrolling apart.
TEST_F(EditControl, MultiLineBoxWithoutHorizontalScrollingWrapsAtWords) {
  const std::u16string text = u"alpha beta gamma delta epsilon zeta eta theta";
  HWND wrapping = MakeEdit(ES_MULTILINE, text, 1, RECT{10, 10, 90, 150});
  HWND scrolling = MakeEdit(ES_MULTILINE | ES_AUTOHSCROLL, text, 2, RECT{100, 10, 180, 150});
  EXPECT_EQ(SendMessageW(scrolling, EM_GETLINECOUNT, 0, 0), 1);
  const LRESULT lines = SendMessageW(wrapping, EM_GETLINECOUNT, 0, 0);
  // Fatal, because with a single line the loop below would run no rounds and check nothing.
  ASSERT_GT(lines, 1);
  RECT format{};
  SendMessageW(wrapping, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  for (LRESULT line = 1; line < lines; ++line) {
    const LRESULT start = SendMessageW(wrapping, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    ASSERT_GT(start, 0);
    // A break falls after the space, which stays at the end of the earlier line. If a line starts
    // at "beta", index 6, then index 5 must be the space and index 6 must not be one.
    EXPECT_EQ(text[static_cast<size_t>(start) - 1], u' ')
        << "line " << line << " starts inside a word";
    EXPECT_NE(text[static_cast<size_t>(start)], u' ');
    EXPECT_EQ(SendMessageW(wrapping, EM_LINEFROMCHAR, static_cast<WPARAM>(start), 0), line);
    // Each shown line's last character sits inside the formatting rectangle.
    const LRESULT end = start - 2;
    // `end` steps back over the space to the last letter of the line before: for a line starting
    // at 6 it is 4, the final "a" of "alpha". The position is the left edge of that character, and
    // the cast to short keeps the sign of a coordinate packed into 16 bits.
    const int x = static_cast<short>(
        LOWORD(SendMessageW(wrapping, EM_POSFROMCHAR, static_cast<WPARAM>(end), 0)));
    EXPECT_LT(x, format.right);
  }
  // Typing at the end keeps the text whole: wrapping only changes how it shows.
  SetFocus(wrapping);
  SendMessageW(wrapping, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
  Type(u" iota");
  Pump();
  EXPECT_EQ(TextOf(wrapping), text + u" iota");
}

TEST_F(EditControl, UpAndDownMoveBetweenLinesOfAMultiLineBox) {
  // Each \r\n counts as two characters, so the lines start at 0, 5 and 8 and the text is 11 long.
  // Two Downs from 0 lead to 8, and End moves on to 11, behind "efg".
  HWND edit = MakeEdit(ES_MULTILINE | ES_WANTRETURN, u"abc\r\nd\r\nefg", 1, RECT{10, 10, 210, 90});
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, 0);
  headless::KeyPress(VK_DOWN);
  headless::KeyPress(VK_DOWN);
  headless::KeyPress(VK_END);
  Pump();
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{11}, DWORD{11}));
  EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 11, 0), 2);
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 1, 0), 5);
  // EM_LINELENGTH takes a character index, not a line number: 5 is the "d", whose line is one
  // character long without its line break.
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 5, 0), 1);
}

// Thirty rows, each ending in a line break, are far more than 70 pixels of height can show. The
// exact page size depends on the font, so the test demands only a move of more than one line that
// stops short of the end.
TEST_F(EditControl, PageDownAndUpMoveByTheLinesThatShow) {
  std::u16string text;
  for (int i = 0; i < 30; ++i) text += u"row\r\n";
  HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, text, 1, RECT{10, 10, 160, 80});
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, 0);
  headless::KeyPress(VK_NEXT);
  Pump();
  // An index of -1 asks for the line that holds the caret, or the start of the selection if there
  // is one.
  const LRESULT line = SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0);
  EXPECT_GT(line, 1);
  EXPECT_LT(line, 30);
  EXPECT_GT(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);  // the caret stays in view
  headless::KeyPress(VK_PRIOR);
  Pump();
  EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 0);
}

TEST_F(EditControl, CaretScrollsTheTextHorizontallyToStayVisible) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL, u"", 1, RECT{10, 10, 60, 34});
  SetFocus(edit);
  Type(u"the quick brown fox jumps over");
  Pump();
  RECT client{};
  GetClientRect(edit, &client);
  // The text is 30 characters long, so index 30 is the position behind the last one, where the
  // caret stands after typing. In a box 50 pixels wide it can be inside the client area only if
  // the text has scrolled.
  const LRESULT caret = SendMessageW(edit, EM_POSFROMCHAR, 30, 0);
  const int x = static_cast<short>(LOWORD(caret));
  EXPECT_GE(x, 0);
  EXPECT_LE(x, client.right);
  POINT p{};
  ASSERT_TRUE(GetCaretPos(&p));
  // The system caret is placed separately from the text, so both must account for the same scroll
  // offset.
  EXPECT_EQ(p.x, x);
  // Home brings the start back.
  headless::KeyPress(VK_HOME);
  Pump();
  // 1 is the x of the first character in a box that is not scrolled; a box still scrolled would
  // give a smaller, usually negative, value.
  EXPECT_EQ(static_cast<short>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, 0, 0))), 1);
}

// Forty wide letters cannot fit into 50 pixels. The control has to refuse the surplus as it is
// typed and report it with EN_MAXTEXT, while what it took remains an unbroken start of the typed
// text.
TEST_F(EditControl, SingleLineWithoutAutoHScrollTakesOnlyWhatFits) {
  HWND edit = MakeEdit(0, u"", 1, RECT{10, 10, 60, 34});
  SetFocus(edit);
  const std::u16string typed(40, u'W');
  Type(typed);
  Pump();
  const std::u16string kept = TextOf(edit);
  EXPECT_LT(kept.size(), typed.size());
  EXPECT_GT(kept.size(), 0u);
  EXPECT_EQ(kept, typed.substr(0, kept.size()));
  const auto codes = Log().CodesFrom(edit);
  EXPECT_GT(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 0);
}

TEST_F(EditControl, WheelScrollsAMultiLineBoxByLinesAndTheBarIsDrawn) {
  std::u16string text;
  for (int i = 0; i < 20; ++i) text += u"line\r\n";
  HWND edit = MakeEdit(ES_MULTILINE | WS_VSCROLL, text, 1, RECT{10, 10, 160, 60});
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, 0);
  const POINT p = OnScreen(edit, POINT{20, 20});
  // The pointer is put over the box first, and the wheel is then turned at that same screen point.
  platform::headless::MouseMove(p.x, p.y);
  platform::headless::Wheel(p.x, p.y, -WHEEL_DELTA);
  Pump();
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
  platform::headless::Wheel(p.x, p.y, 4 * WHEEL_DELTA);
  Pump();
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  UpdateWindow(parent());
  Pump();
  headless::Picture picture;
  ASSERT_TRUE(headless::ReadPixels(parent(), &picture));
  RECT client{};
  GetClientRect(edit, &client);
  POINT bottom_of_bar{client.right - 3, client.bottom - 3};
  MapWindowPoints(edit, parent(), &bottom_of_bar, 1);
  const COLORREF track = GetSysColor(COLOR_SCROLLBAR);
  // A COLORREF keeps red in its lowest byte, while the picture keeps blue there, so the channels
  // are put together in the opposite order: pure red is 0x0000FF as a COLORREF and 0xFF0000 in the
  // picture. The mask in the comparison drops the picture's top byte.
  const std::uint32_t expected =
      (GetRValue(track) << 16) | (GetGValue(track) << 8) | GetBValue(track);
  EXPECT_EQ(picture.At(bottom_of_bar.x, bottom_of_bar.y) & 0xFFFFFF, expected);
}

TEST_F(EditControl, ShowScrollBarTogglesTheBarByTheStyleBit) {
  HWND edit = MakeEdit(ES_MULTILINE | WS_VSCROLL, u"a", 1, RECT{10, 10, 160, 60});
  // Repaints and takes a new picture on each call. The client rectangle is read anew too, so the
  // point stays three pixels inside the bottom right corner even if toggling the bar changes that
  // rectangle.
  auto bar_pixel = [&] {
    UpdateWindow(parent());
    Pump();
    headless::Picture picture;
    headless::ReadPixels(parent(), &picture);
    RECT client{};
    GetClientRect(edit, &client);
    POINT p{client.right - 3, client.bottom - 3};
    MapWindowPoints(edit, parent(), &p, 1);
    return picture.At(p.x, p.y) & 0xFFFFFF;
  };
  const COLORREF track = GetSysColor(COLOR_SCROLLBAR);
  const std::uint32_t bar = (GetRValue(track) << 16) | (GetGValue(track) << 8) | GetBValue(track);
  EXPECT_EQ(bar_pixel(), bar);
  EXPECT_TRUE(ShowScrollBar(edit, SB_VERT, FALSE));
  EXPECT_FALSE(GetWindowLongW(edit, GWL_STYLE) & WS_VSCROLL);
  // The style bit alone would not prove a repaint, so the same corner must also lose the track
  // colour, and regain it once the bar is back.
  EXPECT_NE(bar_pixel(), bar);
  EXPECT_TRUE(ShowScrollBar(edit, SB_VERT, TRUE));
  EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(bar_pixel(), bar);
}

TEST_F(EditControl, EmSetSelLeavesScrollingToEmScrollCaret) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL, u"the quick brown fox jumps over the lazy dog", 1,
                       RECT{10, 10, 60, 34});
  // 43 is the length of the text, so the caret goes to the end, far outside a box 50 pixels wide.
  // The first character must still be at its unscrolled x of 1 until EM_SCROLLCARET pushes it left
  // of the client area, to a negative x.
  SendMessageW(edit, EM_SETSEL, 43, 43);
  EXPECT_EQ(static_cast<short>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, 0, 0))), 1);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  EXPECT_LT(static_cast<short>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, 0, 0))), 0);
}

TEST_F(EditControl, CaretBlinksWhileFocused) {
  HWND edit = MakeEdit(0, u"x");
  SetFocus(edit);
  Pump();
  EXPECT_EQ(GetCaretBlinkTime(), 530u);
  headless::Picture first;
  ASSERT_TRUE(headless::ReadPixels(parent(), &first));
  bool changed = false;
  // Waits in real time. 1500 ms spans two blink intervals of 530 ms (1060 ms) with room to spare,
  // and the wait ends at the first picture that differs. The result is kept in `changed`, so the
  // return value is not needed.
  PumpUntil(
      [&] {
        headless::Picture now;
        headless::ReadPixels(parent(), &now);
        changed = now.pixels != first.pixels;
        return changed;
      },
      1500);
  EXPECT_TRUE(changed);
}

// After ten seconds without a key or a click the caret stops blinking, shown, and the
// window stays still; the next key makes it blink again.
TEST_F(EditControl, CaretRestsShownAfterTenSecondsWithoutInputUntilTheNextKey) {
  HWND edit = MakeEdit(0, u"x");
  SetFocus(edit);
  Pump();
  headless::Picture shown;
  ASSERT_TRUE(headless::ReadPixels(parent(), &shown));
  // Uses EXPECT_TRUE because the fatal ASSERT macros return without a value and so cannot stand in
  // a lambda that returns one.
  auto picture = [&] {
    headless::Picture now;
    EXPECT_TRUE(headless::ReadPixels(parent(), &now));
    return now.pixels;
  };
  // Ten milliseconds beyond the interval put the clock just past the first toggle, at 540 ms,
  // where the caret must be hidden.
  headless::AdvanceClock(GetCaretBlinkTime() + 10);
  Pump();
  ASSERT_NE(picture(), shown.pixels) << "the caret blinks at first";
  // The clock now stands at 10540 ms since the focus was set, past the ten seconds. Equality with
  // the first picture shows that the caret came to rest visible, not in its hidden phase.
  headless::AdvanceClock(10000);
  Pump();
  EXPECT_EQ(picture(), shown.pixels) << "at rest the caret is shown";
  // Counting presents finds drawing that a comparison of pictures would miss, such as a caret
  // hidden and shown again between two looks. The four steps cover 2160 ms, enough for four
  // toggles if it still blinked.
  const int presents = headless::PresentCount(parent());
  for (int i = 0; i < 4; ++i) {
    headless::AdvanceClock(GetCaretBlinkTime() + 10);
    Pump();
  }
  EXPECT_EQ(headless::PresentCount(parent()), presents) << "a resting caret draws nothing";
  EXPECT_EQ(picture(), shown.pixels);

  // Shift types nothing, so the text stays "x" and a changed picture can come only from the caret
  // blinking again.
  headless::KeyPress(VK_SHIFT, 0);
  Pump();
  headless::AdvanceClock(GetCaretBlinkTime() + 10);
  Pump();
  EXPECT_NE(picture(), shown.pixels) << "a key wakes the caret";
}

TEST_F(EditControl, BackgroundAndTextColoursComeFromTheParentsCtlColorEdit) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  Log().edit_brush = red;
  HWND edit = MakeEdit(0, u"", 1, RECT{10, 10, 110, 34});
  UpdateWindow(parent());
  Pump();
  headless::Picture picture;
  ASSERT_TRUE(headless::ReadPixels(parent(), &picture));
  // (60, 22) is the middle of the box. The text is empty and the box has no focus, so neither a
  // letter nor the caret can cover the background there.
  EXPECT_EQ(picture.At(60, 22) & 0xFFFFFF, 0xFF0000u);
  // A disabled box asks with WM_CTLCOLORSTATIC instead and the parent's default is grey.
  EnableWindow(edit, FALSE);
  UpdateWindow(parent());
  Pump();
  ASSERT_TRUE(headless::ReadPixels(parent(), &picture));
  EXPECT_NE(picture.At(60, 22) & 0xFFFFFF, 0xFF0000u);
  // The box goes before the brush, so that it cannot paint with a handle that is already deleted.
  DestroyWindow(edit);
  DeleteObject(red);
}

TEST_F(EditControl, TextIsDrawnInTheColourTheParentSetsAndInTheSystemsWithoutAnAnswer) {
  // Counts the clearly blue pixels within the box's rectangle. The thresholds leave out smoothed
  // letter edges: a half blend of blue and white, about (128, 128, 255), fails the limit of 80 for
  // red and green.
  auto blue_pixels = [&](HWND edit) {
    UpdateWindow(parent());
    Pump();
    headless::Picture picture;
    EXPECT_TRUE(headless::ReadPixels(parent(), &picture));
    RECT r{};
    GetWindowRect(edit, &r);
    // A RECT is laid out as two POINTs, so a count of 2 converts both corners from screen to
    // parent coordinates.
    MapWindowPoints(nullptr, parent(), reinterpret_cast<POINT*>(&r), 2);
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const std::uint32_t p = picture.At(x, y);
        if ((p & 0xFF) > 200 && ((p >> 8) & 0xFF) < 80 && ((p >> 16) & 0xFF) < 80) ++count;
      }
    return count;
  };
  auto white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  Log().edit_brush = white;
  Log().edit_text_color = RGB(0, 0, 255);
  HWND coloured = MakeEdit(ES_AUTOHSCROLL, u"MMMMWWWW", 1, RECT{10, 10, 150, 34});
  EXPECT_GT(blue_pixels(coloured), 0);
  DestroyWindow(coloured);
  // Only the brush is taken back; the blue text colour stays set in the log. Finding no blue pixel
  // in the next box therefore shows that the colour is not used when the parent gives no answer.
  Log().edit_brush = nullptr;
  HWND plain = MakeEdit(ES_AUTOHSCROLL, u"MMMMWWWW", 2, RECT{10, 10, 150, 34});
  EXPECT_EQ(blue_pixels(plain), 0);
  DestroyWindow(plain);
}

TEST_F(EditControl, CopyingFollowsThePasswordCharacter) {
  HWND box = MakeEdit(ES_PASSWORD | ES_AUTOHSCROLL, u"secret");
  struct Step {
    WCHAR password_char;
    const char16_t* clipboard_after_copy;
  };
  // Mask, no mask, mask again: the third step shows that refusing to copy follows the current
  // character, and is neither fixed at creation nor lost for good once the mask was removed.
  const Step steps[] = {{u'*', u"before"}, {0, u"secret"}, {u'*', u"before"}};
  for (const Step& step : steps) {
    // Set anew in each round, because the second step leaves "secret" on the clipboard and the
    // third would then compare against the wrong text.
    PutClipboardText(u"before");
    SendMessageW(box, EM_SETPASSWORDCHAR, step.password_char, 0);
    EXPECT_EQ(SendMessageW(box, EM_GETPASSWORDCHAR, 0, 0), step.password_char);
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardText(), step.clipboard_after_copy)
        << "password char " << static_cast<int>(step.password_char);
  }
  EXPECT_EQ(TextOf(box), u"secret");
}

// The widths a box keeps follow each change; a box given the same text at once measures it
// whole. Their character positions, relative to the first, must agree after every step.
TEST_F(EditControl, PositionsAfterEachChangeMatchAFreshlyMeasuredBox) {
  for (const DWORD style : {DWORD{ES_AUTOHSCROLL}, DWORD{ES_AUTOHSCROLL | ES_PASSWORD}}) {
    SCOPED_TRACE(style & ES_PASSWORD ? "masked" : "plain");
    HWND edited = MakeEdit(style, u"", 1, RECT{10, 10, 110, 34});
    HWND fresh = MakeEdit(style, u"", 2, RECT{10, 50, 110, 74});
    SetFocus(edited);
    // Subtracting the first character's x cancels the scroll offset: the edited box follows its
    // caret and may be scrolled, while the fresh one need not be. Without that, equal widths could
    // give different positions.
    auto relative_positions = [](HWND edit) {
      std::vector<int> xs;
      const int length = GetWindowTextLengthW(edit);
      const int first = static_cast<short>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, 0, 0)));
      for (int i = 1; i < length; ++i)
        xs.push_back(static_cast<short>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, i, 0))) - first);
      return xs;
    };
    struct Step {
      const char* what;
      std::function<void()> change;
    };
    // The steps build on each other, so their order and indices matter. "Wide iiii words" becomes
    // "Wide MWMW iiii words"; backspace takes the last W of the paste; replacing 1 to 9 gives
    // "Wxiiii words"; the surrogate pair goes in at 2, behind the "x"; delete then removes the
    // leading "W", which gives undo something to restore.
    const Step steps[] = {
        {"typing", [] { Type(u"Wide iiii words"); }},
        {"a paste in the middle",
         [&] {
           SendMessageW(edited, EM_SETSEL, 4, 4);
           SendMessageW(edited, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u" MWMW"));
         }},
        {"backspace", [] { headless::KeyPress(VK_BACK); }},
        {"a selection replaced by a shorter text",
         [&] {
           SendMessageW(edited, EM_SETSEL, 1, 9);
           SendMessageW(edited, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"x"));
         }},
        {"a surrogate pair before a character",
         [&] {
           SendMessageW(edited, EM_SETSEL, 2, 2);
           SendMessageW(edited, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"\U0001F600"));
         }},
        {"delete",
         [&] {
           SendMessageW(edited, EM_SETSEL, 0, 0);
           headless::KeyPress(VK_DELETE);
         }},
        {"undo", [&] { SendMessageW(edited, EM_UNDO, 0, 0); }},
        {"a long run typed at the end",
         [&] {
           SendMessageW(edited, EM_SETSEL, -1, -1);
           Type(std::u16string(120, u'm'));
         }},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.change();
      // The injected keys wait in the queue until they are pumped, unlike the sent messages, so
      // the texts and positions may be read only after this.
      Pump();
      SetWindowTextW(fresh, TextOf(edited).c_str());
      EXPECT_EQ(relative_positions(edited), relative_positions(fresh));
    }
    DestroyWindow(edited);
    DestroyWindow(fresh);
  }
}

// The widths a change brings up to date, rather than measuring the whole line again, put
// every character where a control holding the final text from the start puts it.
TEST_F(EditControl, CharactersAfterAChangeSitWhereAFreshControlPutsThem) {
  struct Case {
    const char* name;
    std::u16string start;
    DWORD sel_start, sel_end;
    std::u16string insert;
  };
  // Selections count UTF-16 units, so the emoji takes two: in "a", emoji, "bc" index 3 is the "b",
  // right behind the pair. An empty insert deletes, turning "abcdef" with 2 to 4 selected into
  // "abef", and "replaced by less" gives "aif".
  const std::vector<Case> cases = {
      {"typed at the end", u"abcdef", 6, 6, u"g"},
      {"typed in the middle", u"abcdef", 2, 2, u"W"},
      {"deleted in the middle", u"abcdef", 2, 4, u""},
      {"replaced by more", u"abcdef", 1, 2, u"WWW"},
      {"replaced by less", u"abcdef", 1, 5, u"i"},
      {"a pair before the change", u"a\U0001F600bc", 3, 3, u"m"},
      {"a pair put in", u"abc", 1, 1, u"\U0001F600"},
  };
  for (const Case& c : cases) {
    HWND changed = MakeEdit(ES_AUTOHSCROLL, c.start, 1);
    SendMessageW(changed, EM_POSFROMCHAR, 0, 0);  // the widths measured before the change
    SendMessageW(changed, EM_SETSEL, c.sel_start, c.sel_end);
    SendMessageW(changed, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.insert.c_str()));
    const std::u16string text = TextOf(changed);
    // Same width and height as the default rectangle used for `changed`, just lower down, so that
    // positions can be compared directly, without taking one from the other.
    HWND fresh = MakeEdit(ES_AUTOHSCROLL, text, 2, RECT{10, 50, 210, 74});
    // Runs up to and including the length, so the position behind the last character, where a
    // caret at the end would stand, is compared too.
    for (size_t i = 0; i <= text.size(); ++i) {
      const auto at = [&](HWND edit) {
        return LOWORD(SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(i), 0));
      };
      EXPECT_EQ(at(changed), at(fresh)) << c.name << ", character " << i;
    }
    DestroyWindow(changed);
    DestroyWindow(fresh);
  }
}

// A change the user makes is drawn and handed to the desktop before the parent hears
// EN_CHANGE, so that its drawing waits for nothing the parent then does; what is shown at the
// end is the same.
TEST_F(EditControl, UserChangeIsOnTheScreenWhenTheParentHearsOfIt) {
  struct Case {
    const char* name;
    std::function<void()> keys;
  };
  const std::vector<Case> cases = {
      {"typed letter", [] { Type(u"k"); }},
      {"backspace", [] { headless::KeyPress(VK_BACK, 0x08); }},
      {"delete",
       [] {
         headless::KeyPress(VK_HOME, 0);
         headless::KeyPress(VK_DELETE, 0);
       }},
  };
  for (const Case& c : cases) {
    HWND edit = MakeEdit(ES_PASSWORD | ES_AUTOHSCROLL, u"abc");
    SetFocus(edit);
    // The caret starts behind "abc", so backspace has the "c" to remove. The delete case presses
    // Home first, because at the end there is nothing to delete.
    SendMessageW(edit, EM_SETSEL, 3, 3);
    Pump();
    // -1 means that no EN_CHANGE has come yet. It also makes the hook record just the first one,
    // so later notifications cannot overwrite the picture.
    int presents_at_change = -1;
    headless::Picture at_change;
    // Read after the pump, so that the drawing caused by creating and focusing the box is already
    // counted and cannot pass for that of the key.
    int presents_before = headless::PresentCount(parent());
    Log().hook = [&](HWND, UINT message, WPARAM wparam, LPARAM, LRESULT*) {
      if (message == WM_COMMAND && HIWORD(wparam) == EN_CHANGE && presents_at_change < 0) {
        presents_at_change = headless::PresentCount(parent());
        EXPECT_TRUE(headless::ReadPixels(parent(), &at_change));
      }
      return false;
    };
    c.keys();
    Pump();
    // The hook holds references to this round's locals. It has to be gone before they are, or
    // messages to the parent in the next round would reach it with dangling references.
    Log().hook = nullptr;
    headless::Picture shown;
    ASSERT_TRUE(headless::ReadPixels(parent(), &shown));
    ASSERT_GE(presents_at_change, 0) << c.name << ": no EN_CHANGE";
    // A higher count inside the notification means the change was presented before the parent was
    // told. The picture comparison below adds that it was the final state, not an intermediate
    // one.
    EXPECT_GT(presents_at_change, presents_before) << c.name << ": presented only afterwards";
    EXPECT_TRUE(at_change.pixels == shown.pixels) << c.name << ": shown only afterwards";
    DestroyWindow(edit);
    Pump();
  }
}

}  // namespace
}  // namespace controls_tests
