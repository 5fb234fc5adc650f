// Key state as of the message being handled, and the bell.
#include "window/window_state.h"

using namespace platform;
using namespace platform::window;

SHORT WINAPI GetKeyState(int virtual_key) {
  if (virtual_key < 0 || virtual_key > 255) return 0;
  const InputState& in = Manager().input;
  return static_cast<SHORT>((in.key_down[virtual_key] ? 0x8000 : 0) |
                            (in.key_toggled[virtual_key] & 1));
}

BOOL WINAPI MessageBeep(UINT) {
  // One sound whatever the type: the desktop has a single bell.
  backend::Backend* b = backend::Current();
  if (!b) return FALSE;
  b->Beep();
  return TRUE;
}
