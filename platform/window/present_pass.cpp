// Presenting top-level windows once per pass of the message loop: what DCs drew on a
// window's surface (each ReleaseDC and EndPaint) and what the desktop exposed is gathered
// per top-level window and handed to the backend in one piece when the thread's loop is
// about to hand out something other than WM_PAINT or to sleep. A window of many children
// thus reaches the screen complete, in one request and one round trip.
#include "window/window_state.h"

namespace platform::window {

void QueuePresent(HWND top_level, const Region& surface_area) {
  Window* t = Find(top_level);
  if (!t || !t->native || !t->surface || surface_area.empty()) return;
  t->unpresented.Union(surface_area);
}

void PresentPendingWindows() {
  backend::Backend* b = backend::Current();
  const DWORD thread = GetCurrentThreadId();
  for (HWND top : Manager().top_levels) {
    Window* t = Find(top);
    if (!t || t->thread_id != thread || t->unpresented.empty()) continue;
    const Region area = t->unpresented;
    t->unpresented.Clear();
    if (b && t->native && t->surface && IsShown(top))
      b->Present(t->native, *t->surface, *area.get());
  }
}

}  // namespace platform::window

BOOL WINAPI GdiFlush() {
  platform::window::PresentPendingWindows();
  return TRUE;
}
