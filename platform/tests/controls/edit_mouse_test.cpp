// The EDIT control under the mouse: the caret where clicked, drag and Shift+click
// selections, double clicks on words, the I-beam cursor.
#include "controls_test_support.h"

namespace controls_tests {
namespace {

namespace headless = platform::headless;

using EditControl = ControlsTest;

// Turns a text offset into a client point for a click. The position reported is the character's
// top left corner. One pixel right and four down lands inside the character and close to its left
// edge, so a click there resolves to that offset.
POINT CharPoint(HWND edit, int position) {
  const LRESULT r = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(position), 0);
  return POINT{static_cast<short>(LOWORD(r)) + 1, static_cast<short>(HIWORD(r)) + 4};
}
TEST_F(EditControl, MouseClickPlacesCaretDragSelectsAndShiftClickExtends) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL, u"abcdefgh");
  const POINT at2 = OnScreen(edit, CharPoint(edit, 2));
  const POINT at6 = OnScreen(edit, CharPoint(edit, 6));
  headless::MouseMove(at2.x, at2.y);
  headless::MouseDown(at2.x, at2.y);
  headless::MouseMove(at6.x, at6.y);
  headless::MouseUp(at6.x, at6.y);
  Pump();
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{2}, DWORD{6}));
  EXPECT_EQ(GetCapture(), nullptr);

  // A second of input time separates the clicks, so that they are not taken for a double click.
  headless::AdvanceInputClock(1000);
  ClickAt(edit, CharPoint(edit, 3));
  Pump();
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{3}, DWORD{3}));
  headless::AdvanceInputClock(1000);
  headless::KeyDown(VK_SHIFT);
  // The plain click left the anchor at 3, and Shift keeps it there while the other end moves to 7.
  ClickAt(edit, CharPoint(edit, 7));
  headless::KeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{3}, DWORD{7}));
}

TEST_F(EditControl, DoubleClickSelectsTheWord) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL, u"alpha beta gamma");
  const POINT p = CharPoint(edit, 8);
  ClickAt(edit, p);
  // No input time passes between the two clicks at the same point, so they pair up. Offset 8 is
  // the 't' of beta, which spans 6 to 10 without the space after it.
  ClickAt(edit, p);
  Pump();
  EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{6}, DWORD{10}));
}

TEST_F(EditControl, SetCursorGivesTheIBeam) {
  HWND edit = MakeEdit(0, u"x");
  const POINT p = OnScreen(edit, POINT{5, 5});
  headless::MouseMove(p.x, p.y);
  Pump();
  EXPECT_EQ(headless::CurrentCursorId(), 32513);  // IDC_IBEAM
}

}  // namespace
}  // namespace controls_tests
