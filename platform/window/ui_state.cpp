// Keyboard cues: whether a window tree shows focus rectangles and mnemonic underlines. A
// change asked anywhere goes up to the top-level window, which applies it to itself and to
// every window below it.
#include "window/window_state.h"

namespace platform::window {
namespace {

constexpr WORD kKnownCues = UISF_HIDEFOCUS | UISF_HIDEACCEL;

// The cue bits after `action` (UIS_SET, UIS_CLEAR, UIS_INITIALIZE) with `cues`.
WORD Changed(WORD state, WORD action, WORD cues) {
  cues &= kKnownCues;
  switch (action) {
    case UIS_SET:
      return static_cast<WORD>(state | cues);
    case UIS_CLEAR:
      return static_cast<WORD>(state & ~cues);
    case UIS_INITIALIZE:
      // Hidden until the keyboard is used: the state of a tree the mouse opened.
      return kKnownCues;
    default:
      return state;
  }
}

}  // namespace

LRESULT UiStateMessage(HWND hwnd, UINT message, WPARAM wparam) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  const WORD action = LOWORD(wparam);
  const WORD cues = HIWORD(wparam);
  switch (message) {
    case WM_QUERYUISTATE:
      return w->ui_state;
    case WM_CHANGEUISTATE:
      if (w->parent) return Send(w->parent, WM_CHANGEUISTATE, wparam, 0);
      if (Changed(w->ui_state, action, cues) != w->ui_state)
        Send(hwnd, WM_UPDATEUISTATE, wparam, 0);
      return 0;
    case WM_UPDATEUISTATE: {
      w->ui_state = Changed(w->ui_state, action, cues);
      const std::vector<HWND> children = w->children;
      for (HWND child : children)
        if (Find(child)) Send(child, WM_UPDATEUISTATE, wparam, 0);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace platform::window
