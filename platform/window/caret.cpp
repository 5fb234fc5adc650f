// The caret: its state is kept here; the control that owns it draws it.
#include "window/window_state.h"

using namespace platform;
using namespace platform::window;

// Keeps one caret record in the shared input state. A non-null owner means a caret exists;
// showing, hiding, moving, reading and destroying fail without one. Creating a caret replaces any
// earlier one, turns a width of 0 into 1, and sets the hide count to 1, so a single ShowCaret
// brings it to zero.
BOOL WINAPI CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!Lookup(hwnd)) return FALSE;
  InputState& in = Manager().input;
  in.caret_owner = hwnd;
  in.caret_bitmap = bitmap;
  in.caret_size = SIZE{width ? width : 1, height};
  in.caret_pos = POINT{0, 0};
  in.caret_hide_count = 1;  // a new caret starts hidden
  return TRUE;
}

BOOL WINAPI DestroyCaret() {
  InputState& in = Manager().input;
  if (!in.caret_owner) return FALSE;
  in.caret_owner = nullptr;
  in.caret_bitmap = nullptr;
  in.caret_hide_count = 1;
  return TRUE;
}

BOOL WINAPI ShowCaret(HWND hwnd) {
  InputState& in = Manager().input;
  if (!in.caret_owner || (hwnd && hwnd != in.caret_owner)) return FALSE;
  // Stops at zero, so extra shows are not saved up; two hides of a shown caret need two shows.
  if (in.caret_hide_count > 0) --in.caret_hide_count;
  return TRUE;
}

BOOL WINAPI HideCaret(HWND hwnd) {
  InputState& in = Manager().input;
  if (!in.caret_owner || (hwnd && hwnd != in.caret_owner)) return FALSE;
  ++in.caret_hide_count;
  return TRUE;
}

BOOL WINAPI SetCaretPos(int x, int y) {
  InputState& in = Manager().input;
  if (!in.caret_owner) return FALSE;
  in.caret_pos = POINT{x, y};
  return TRUE;
}

BOOL WINAPI GetCaretPos(LPPOINT point) {
  InputState& in = Manager().input;
  if (!point || !in.caret_owner) return FALSE;
  *point = in.caret_pos;
  return TRUE;
}

UINT WINAPI GetCaretBlinkTime() {
  return 530;
}
