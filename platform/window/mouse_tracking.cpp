// Mouse tracking (the WM_MOUSELEAVE report) and the double-click time.
#include "window/window_state.h"

namespace platform::window {
namespace {

// Remembers in the shared input state the one window that waits for WM_MOUSELEAVE. TrackMouseEvent
// fills that slot only while the cursor is over the window's client area; otherwise it posts the
// message itself.
bool CursorOverClient(HWND hwnd) {
  const POINT at = Manager().input.cursor_pos;
  // A child or another window lying under the cursor makes this false, even inside the client
  // rectangle.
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

BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  InputState& in = Manager().input;
  // Handled before the window check, because hwndTrack is an output here.
  if (track->dwFlags & TME_QUERY) {
    track->dwFlags = in.tracking_leave ? TME_LEAVE : 0;
    track->hwndTrack = in.tracking_leave;
    track->dwHoverTime = 0;
    return TRUE;
  }
  if (!(track->dwFlags & TME_LEAVE)) return TRUE;  // hover reports are not made
  if (!Lookup(track->hwndTrack)) return FALSE;
  if (track->dwFlags & TME_CANCEL) {
    // Cancelling for one window leaves another window's request alone.
    if (in.tracking_leave == track->hwndTrack) in.tracking_leave = nullptr;
    return TRUE;
  }
  if (!CursorOverClient(track->hwndTrack)) {
    // Already outside: the report comes at once.
    PostMessageW(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  // A new request replaces the previous one.
  in.tracking_leave = track->hwndTrack;
  return TRUE;
}

UINT WINAPI GetDoubleClickTime() {
  return 500;
}
