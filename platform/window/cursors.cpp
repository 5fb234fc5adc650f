// Cursors: the system cursors' handles, the cursor shown and the cursor position.
#include "window/window_state.h"

namespace platform::window {
namespace {

// System cursors are fixed handle values outside every handle table's range.
constexpr std::uintptr_t kCursorBase = 0x7C000000;
// LoadCursorW makes handles only for these ids, and CursorId maps back only these, so a new system
// cursor has to be listed here to work in both directions.
constexpr int kSystemCursors[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                  32644, 32645, 32646, 32648, 32649, 32650, 32651};

// Undoes the base-plus-id encoding: 0x7C007F00 gives 0x7F00, which is 32512. Null and unlisted
// handles give 0.
int CursorId(HCURSOR cursor) {
  const std::uintptr_t value = HandleValue(cursor);
  if (value <= kCursorBase) return 0;
  const std::uintptr_t id = value - kCursorBase;
  for (int known : kSystemCursors)
    if (static_cast<std::uintptr_t>(known) == id) return known;
  return 0;
}

}  // namespace
}  // namespace platform::window

using namespace platform;
using namespace platform::window;

// Nothing is loaded: a listed id with a null instance becomes a fixed handle, so repeated calls
// return the same value. Named cursors and those of a module fail.
HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (!instance && IS_INTRESOURCE(name)) {
    const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
    for (int known : kSystemCursors)
      if (known == id) return MakeHandle<HCURSOR>(kCursorBase + static_cast<std::uintptr_t>(id));
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  InputState& in = Manager().input;
  HCURSOR old = in.cursor;
  in.cursor = cursor;
  // Setting the same cursor again skips the backend, but null is sent each time.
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

// Updates the stored position even when there is no backend to move the real pointer.
BOOL WINAPI SetCursorPos(int x, int y) {
  Manager().input.cursor_pos = POINT{x, y};
  if (platform::backend::Backend* b = platform::backend::Current()) b->WarpCursor(POINT{x, y});
  return TRUE;
}
