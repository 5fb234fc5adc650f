// Mouse tracking, cursors, key state, the caret, and other input queries.
#include "window/window_state.h"

namespace platform::window {
namespace {

// System cursors are fixed handle values outside every handle table's range.
constexpr std::uintptr_t kCursorBase = 0x7C000000;
// The ids that LoadCursorW accepts and CursorId recognises. A handle is the base plus the id:
// 32512 is 0x7F00, which gives 0x7C007F00.
constexpr int kSystemCursors[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                  32644, 32645, 32646, 32648, 32649, 32650, 32651};

// Turns a handle back into its id, or 0 for null and for handles not made from the list. The
// comparison with the base comes first because the unsigned subtraction would wrap for smaller
// values.
int CursorId(HCURSOR cursor) {
  const std::uintptr_t value = HandleValue(cursor);
  if (value <= kCursorBase) return 0;
  const std::uintptr_t id = value - kCursorBase;
  for (int known : kSystemCursors)
    if (static_cast<std::uintptr_t>(known) == id) return known;
  return 0;
}

// The deepest window at the pointer must be hwnd itself, so a pointer over one of its children
// counts as outside. The client rectangle test then rules out the frame.
bool CursorOverClient(HWND hwnd) {
  const POINT at = Manager().input.cursor_pos;
  if (DeepestWindowAt(at) != hwnd) return false;
  POINT client = at;
  ScreenToClient(hwnd, &client);
  RECT r;
  GetClientRect(hwnd, &r);
  return RectContains(r, client);
}

}  // namespace
}  // namespace platform::window

using namespace platform;
using namespace platform::window;

// Only one window is tracked at a time: a new leave request replaces the previous one, whichever
// window made it.
BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  InputState& in = Manager().input;
  // A query is answered before the other flags are looked at and overwrites the caller's
  // structure; with nothing tracked, the flags are 0 and the window is null.
  if (track->dwFlags & TME_QUERY) {
    track->dwFlags = in.tracking_leave ? TME_LEAVE : 0;
    track->hwndTrack = in.tracking_leave;
    track->dwHoverTime = 0;
    return TRUE;
  }
  if (!(track->dwFlags & TME_LEAVE)) return TRUE;  // hover reports are not made
  if (!Lookup(track->hwndTrack)) return FALSE;
  if (track->dwFlags & TME_CANCEL) {
    // A cancel for some other window succeeds but leaves the current tracking in place.
    if (in.tracking_leave == track->hwndTrack) in.tracking_leave = nullptr;
    return TRUE;
  }
  if (!CursorOverClient(track->hwndTrack)) {
    // Already outside: the report comes at once.
    PostMessageW(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  in.tracking_leave = track->hwndTrack;
  return TRUE;
}

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (!instance && IS_INTRESOURCE(name)) {
    const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
    for (int known : kSystemCursors)
      if (known == id) return MakeHandle<HCURSOR>(kCursorBase + static_cast<std::uintptr_t>(id));
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

// The backend hears only of changes, except that a null cursor is passed on each time, as id 0.
// The new handle is recorded even without a backend.
HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  InputState& in = Manager().input;
  HCURSOR old = in.cursor;
  in.cursor = cursor;
  if (old != cursor || !cursor)
    if (platform::backend::Backend* b = platform::backend::Current())
      b->SetCursorShape(CursorId(cursor));
  return old;
}

HCURSOR WINAPI GetCursor() {
  return Manager().input.cursor;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = Manager().input.cursor_pos;
  return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
  // Recorded here as well as sent to the backend, so GetCursorPos gives the new position at once.
  Manager().input.cursor_pos = POINT{x, y};
  if (platform::backend::Backend* b = platform::backend::Current()) b->WarpCursor(POINT{x, y});
  return TRUE;
}

// The high bit means down and the low bit toggled: a key that is both gives 0x8001, which is
// negative as a SHORT. Codes outside 0 to 255 give 0 because they would index past the tables.
SHORT WINAPI GetKeyState(int virtual_key) {
  if (virtual_key < 0 || virtual_key > 255) return 0;
  const InputState& in = Manager().input;
  return static_cast<SHORT>((in.key_down[virtual_key] ? 0x8000 : 0) |
                            (in.key_toggled[virtual_key] & 1));
}

// Reads the same key_down table as GetKeyState, but leaves out the toggle bit.
SHORT WINAPI GetAsyncKeyState(int virtual_key) {
  if (virtual_key < 0 || virtual_key > 255) return 0;
  return static_cast<SHORT>(Manager().input.key_down[virtual_key] ? 0x8000 : 0);
}

UINT WINAPI GetDoubleClickTime() {
  return 500;
}

BOOL WINAPI MessageBeep(UINT) {
  // One sound whatever the type: the desktop has a single bell.
  backend::Backend* b = backend::Current();
  if (!b) return FALSE;
  b->Beep();
  return TRUE;
}

// Replaces any existing caret without a DestroyCaret; an unknown window fails before the old caret
// is touched. A width of 0 becomes 1, while the height is kept as given.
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
  // A null hwnd stands for whichever window owns the caret; a different window is refused.
  if (!in.caret_owner || (hwnd && hwnd != in.caret_owner)) return FALSE;
  if (in.caret_hide_count > 0) --in.caret_hide_count;
  return TRUE;
}

BOOL WINAPI HideCaret(HWND hwnd) {
  InputState& in = Manager().input;
  if (!in.caret_owner || (hwnd && hwnd != in.caret_owner)) return FALSE;
  // Hides add up: from a shown caret, two calls give 2, and two ShowCaret calls are needed to get
  // back to 0.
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
