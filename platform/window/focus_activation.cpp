// Keyboard focus, activation, enabling, and mouse capture.
#include "window/window_state.h"

namespace platform::window {
namespace {

bool IsSelfOrChild(HWND root, HWND hwnd) {
  // A null hwnd is rejected first, so an unset focus or capture does not match, even against a
  // null root.
  return hwnd && (hwnd == root || IsChild(root, hwnd));
}

// The front of top_levels is the top of the stacking order, and topmost windows stay ahead of the
// rest. With T1 and T2 topmost, raising B in [T1, T2, A, B] gives [T1, T2, B, A].
void BringToTop(HWND top) {
  std::vector<HWND>& list = Manager().top_levels;
  Window* w = Find(top);
  if (!w) return;
  std::erase(list, top);
  auto at = list.begin();
  if (!(w->ex_style & WS_EX_TOPMOST))
    while (at != list.end() && Find(*at) && (Find(*at)->ex_style & WS_EX_TOPMOST)) ++at;
  list.insert(at, top);
  if (w->native)
    if (backend::Backend* b = backend::Current()) {
      b->Raise(w->native);
      b->Activate(w->native);
    }
}

// Takes the focus away from inside `old` when it is still there.
void DropFocusFrom(HWND old) {
  InputState& in = Manager().input;
  if (!IsSelfOrChild(old, in.focus)) return;
  HWND lost = in.focus;
  // Cleared before the message goes out, so a handler that sets a new focus does not have it
  // overwritten.
  in.focus = nullptr;
  Send(lost, WM_KILLFOCUS, 0, 0);
}

// Takes the active state away from `old` (WM_NCACTIVATE, WM_ACTIVATE). The focus stays until
// the next window takes it on its activation, so the old focus hears WM_KILLFOCUS with the
// window that receives it; with no next window it is dropped here.
void Deactivate(HWND old, HWND next) {
  if (!Find(old)) return;
  Send(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(next));
  // Each message sent here can destroy the old window, hence the repeated lookups.
  if (!Find(old)) return;
  Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
       reinterpret_cast<LPARAM>(next));
  InputState& in = Manager().input;
  // Remembered so that RestoreFocus can give the same control the focus when this window is
  // activated again.
  if (IsSelfOrChild(old, in.focus))
    if (Window* o = Find(old)) o->last_focus = in.focus;
  if (!next || !Find(next)) DropFocusFrom(old);
}

}  // namespace

// Returns the previously active window, or null when the target is dead or disabled. A null
// top_level just deactivates the current window. Null is also returned when nothing was active, so
// callers that need to know the outcome compare in.active afterwards.
HWND Activate(HWND top_level, bool click) {
  InputState& in = Manager().input;
  HWND old = in.active;
  if (old == top_level) return old;
  Window* w = Find(top_level);
  if (top_level && (!w || (w->style & WS_DISABLED))) return nullptr;
  if (old) {
    in.active = nullptr;
    Deactivate(old, top_level);
  }
  // The handlers run by Deactivate may have destroyed the target. The old window then must not
  // keep the focus.
  if (!top_level || !Find(top_level)) {
    if (old) DropFocusFrom(old);
    return old;
  }
  // The state is set before the messages because the default WM_ACTIVATE handling calls SetFocus,
  // which would start another activation if this window were not yet the active one.
  in.active = top_level;
  in.foreground = top_level;
  BringToTop(top_level);
  Send(top_level, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
  // The WM_NCACTIVATE handler may have activated another window, and then this WM_ACTIVATE would
  // be out of date.
  if (in.active == top_level)
    Send(top_level, WM_ACTIVATE,
         MAKEWPARAM(click ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(top_level) ? 1 : 0),
         reinterpret_cast<LPARAM>(old));
  // A new active window that took no focus leaves none inside the old one.
  if (old && old != in.active) DropFocusFrom(old);
  return old;
}

void ActivateAfterHide(HWND hidden) {
  InputState& in = Manager().input;
  if (in.active != hidden) return;
  Window* w = Find(hidden);
  HWND next = nullptr;
  auto usable = [&](HWND h) {
    Window* c = Find(h);
    return c && h != hidden && !c->destroying && (c->style & WS_VISIBLE) &&
           !(c->style & WS_DISABLED) && !(c->style & WS_MINIMIZE);
  };
  // The owner is preferred; failing that, the loop takes the first usable window from the top of
  // the stacking order.
  if (w && usable(w->owner)) next = w->owner;
  for (HWND top : Manager().top_levels)
    if (!next && usable(top)) next = top;
  // With nowhere to go (a modal dialog whose owner is still disabled), the hidden window
  // stays active until its owner takes over.
  if (next || !w || w->destroying) Activate(next, false);
}

// A hidden child passes the focus to its parent if that is shown and not being destroyed. A hidden
// top-level window clears the focus.
void FocusAfterHide(HWND hidden) {
  InputState& in = Manager().input;
  if (!IsSelfOrChild(hidden, in.focus)) return;
  Window* w = Find(hidden);
  if (w && w->parent && IsShown(w->parent) && !Find(w->parent)->destroying)
    SetFocus(w->parent);
  else if (w && !w->parent)
    SetFocus(nullptr);
}

// Removes handles to this window and its descendants from the shared input state. IsSelfOrChild
// needs the parent links, so this has to run while the window tree is still intact.
void ForgetInput(HWND hwnd, bool) {
  InputState& in = Manager().input;
  if (IsSelfOrChild(hwnd, in.capture)) ReleaseCapture();
  // Cleared without WM_KILLFOCUS and before the activation change, so Deactivate finds no focus
  // inside this window to remember or notify.
  if (IsSelfOrChild(hwnd, in.focus)) in.focus = nullptr;
  if (in.active == hwnd) {
    ActivateAfterHide(hwnd);
    if (in.active == hwnd) in.active = nullptr;
  }
  // Must follow the activation step, which settles what in.active is.
  if (in.foreground == hwnd) in.foreground = in.active;
  if (IsSelfOrChild(hwnd, in.tracking_leave)) in.tracking_leave = nullptr;
  if (IsSelfOrChild(hwnd, in.last_click_window)) in.last_click_window = nullptr;
  if (IsSelfOrChild(hwnd, in.caret_owner)) DestroyCaret();
}

}  // namespace platform::window

using namespace platform;
using namespace platform::window;

HWND WINAPI SetFocus(HWND hwnd) {
  InputState& in = Manager().input;
  HWND old = in.focus;
  if (!hwnd) {
    if (old) {
      in.focus = nullptr;
      Send(old, WM_KILLFOCUS, 0, 0);
    }
    return old;
  }
  Window* w = Lookup(hwnd);
  if (!w || w->thread_id != GetCurrentThreadId() || w->destroying) return nullptr;
  if (w->style & WS_MINIMIZE) return nullptr;
  HWND top = TopLevelOf(hwnd);
  // Focus can be held only inside the active top-level window, so that window is activated first.
  // Its WM_ACTIVATE handling may already move the focus, which is why old is read again.
  if (top != in.active) {
    Activate(top, false);
    if (in.active != top) return nullptr;
    old = in.focus;
  }
  if (in.focus == hwnd) return old;
  old = in.focus;
  in.focus = hwnd;
  if (Window* t = Find(top)) t->last_focus = hwnd;
  if (old) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus or destroyed the window. Checking both keeps
  // WM_SETFOCUS from reaching a window that no longer has it.
  if (in.focus == hwnd && Find(hwnd)) Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND WINAPI GetFocus() {
  HWND focus = Manager().input.focus;
  Window* w = Find(focus);
  // A focus window belonging to another thread is reported as null.
  return w && w->thread_id == GetCurrentThreadId() ? focus : nullptr;
}

HWND WINAPI SetActiveWindow(HWND hwnd) {
  if (hwnd && !Lookup(hwnd)) return nullptr;
  HWND top = hwnd ? TopLevelOf(hwnd) : nullptr;
  return Activate(top, false);
}

HWND WINAPI GetActiveWindow() {
  return Manager().input.active;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  if (std::uint64_t id = 0; ForeignId(hwnd, &id)) {
    platform::backend::Backend* b = platform::backend::Current();
    return b && b->ActivateForeign(id);
  }
  if (!Lookup(hwnd)) return FALSE;
  HWND top = TopLevelOf(hwnd);
  Activate(top, false);
  // Success is read from the state, since Activate returns null both for a refusal and when no
  // window was active before.
  return Manager().input.active == top ? TRUE : FALSE;
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Lookup(hwnd);
  if (!w) return FALSE;
  const BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // Nothing is sent when the state already matches, so WM_ENABLE marks a real change. The return
  // value is the former disabled state, not success.
  if (static_cast<bool>(enable) == !was_disabled) return was_disabled;
  InputState& in = Manager().input;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    // Sent while the window is still enabled, so it can end a drag or similar mode. The handler
    // may destroy the window, hence the new lookup.
    Send(hwnd, WM_CANCELMODE, 0, 0);
    if ((w = Find(hwnd)) == nullptr) return was_disabled;
    w->style |= WS_DISABLED;
    if (IsSelfOrChild(hwnd, in.focus)) SetFocus(nullptr);
    // The default WM_CANCELMODE handling releases capture held by the window itself; this also
    // covers capture held by a child.
    if (IsSelfOrChild(hwnd, in.capture)) ReleaseCapture();
  }
  Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND WINAPI SetCapture(HWND hwnd) {
  InputState& in = Manager().input;
  if (!Lookup(hwnd)) return nullptr;
  HWND old = in.capture;
  in.capture = hwnd;
  // Only a window that loses the capture to a different one is notified, so capturing twice in a
  // row sends nothing.
  if (old && old != hwnd) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL WINAPI ReleaseCapture() {
  InputState& in = Manager().input;
  HWND old = in.capture;
  if (!old) return TRUE;
  // Cleared before the notification, so a handler that calls ReleaseCapture again finds nothing to
  // release and does not recurse.
  in.capture = nullptr;
  Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND WINAPI GetCapture() {
  return Manager().input.capture;
}
