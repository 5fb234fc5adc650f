// Turns the backend's raw input into Win32 input messages: hit testing (WM_NCHITTEST),
// capture, mouse activation, WM_SETCURSOR, double clicks, mouse-leave reports, and key
// messages to the focus window.
#include <cstdlib>

#include "gdi/glyph_file_cache.h"
#include "gdi/surface.h"
#include "window/window_state.h"

namespace platform::window {
namespace {

using backend::Event;

// The three tables share one index, the event's button: 0 left, 1 right, 2 middle. Keep their
// order the same.
constexpr UINT kDownMessages[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
constexpr UINT kUpMessages[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
constexpr int kButtonKeys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};

// The message goes to the thread that owns the window, which need not be the calling one. It is
// dropped if the window or its queue is gone. The lock is released before the wake-up, so the
// woken thread does not run straight into it.
void Queue(HWND target, const MSG& m) {
  Window* w = Find(target);
  if (!w) return;
  std::shared_ptr<ThreadQueue> q = QueueOf(w->thread_id);
  if (!q) return;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->input.push_back(m);
  }
  q->Wake();
}

// Reads the key state that HandlePointer has already updated, so a left press carries MK_LBUTTON
// and the matching release does not.
WPARAM MouseKeys() {
  const InputState& in = Manager().input;
  WPARAM keys = 0;
  if (in.key_down[VK_LBUTTON]) keys |= MK_LBUTTON;
  if (in.key_down[VK_RBUTTON]) keys |= MK_RBUTTON;
  if (in.key_down[VK_MBUTTON]) keys |= MK_MBUTTON;
  if (in.key_down[VK_SHIFT]) keys |= MK_SHIFT;
  if (in.key_down[VK_CONTROL]) keys |= MK_CONTROL;
  return keys;
}

LPARAM ScreenPoint(POINT p) {
  return MAKELPARAM(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y));
}

bool OverClient(HWND hwnd, POINT screen) {
  POINT client = screen;
  ScreenToClient(hwnd, &client);
  RECT r;
  GetClientRect(hwnd, &r);
  return RectContains(r, client);
}

// A report is due when the mouse is no longer over the tracked window's client area.
void CheckMouseLeave(POINT screen) {
  InputState& in = Manager().input;
  HWND tracked = in.tracking_leave;
  if (!tracked) return;
  // Moving onto a child of the tracked window counts as leaving, since the child is then the
  // deepest window.
  if (Find(tracked) && DeepestWindowAt(screen) == tracked && OverClient(tracked, screen)) return;
  // Cleared before posting, so each tracking request yields at most one report.
  in.tracking_leave = nullptr;
  if (Find(tracked)) PostMessageW(tracked, WM_MOUSELEAVE, 0, 0);
}

// Records each press as well as judging it, so call it exactly once per press. After a double
// click the next press is a single one: quick presses at 0, 200 and 400 ms give single, double,
// single. The unsigned time difference survives a wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
bool IsDoubleClick(HWND target, UINT message, POINT screen, DWORD time) {
  InputState& in = Manager().input;
  const bool dbl =
      !in.last_click_was_double && in.last_click_window == target &&
      in.last_click_message == message && time - in.last_click_time <= GetDoubleClickTime() &&
      std::abs(screen.x - in.last_click_point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
      std::abs(screen.y - in.last_click_point.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  in.last_click_window = target;
  in.last_click_message = message;
  in.last_click_time = time;
  in.last_click_point = screen;
  in.last_click_was_double = dbl;
  return dbl;
}

// Updates the pointer and button state first, so it stays right even when no window takes the
// event. Then it picks a target, lets it answer about activation and cursor, and queues the final
// message. Each send may destroy the target, hence the repeated lookups.
void HandlePointer(const Event& e) {
  InputState& in = Manager().input;
  in.cursor_pos = e.screen;
  const int button = std::clamp(e.button, 0, 2);
  UINT message = WM_MOUSEMOVE;
  if (e.kind == Event::Kind::kButtonDown) {
    in.key_down[kButtonKeys[button]] = 1;
    message = kDownMessages[button];
  } else if (e.kind == Event::Kind::kButtonUp) {
    in.key_down[kButtonKeys[button]] = 0;
    message = kUpMessages[button];
  }
  CheckMouseLeave(e.screen);

  if (e.kind == Event::Kind::kWheel) {
    // The wheel follows the focus, not the window under the pointer.
    HWND target = in.focus ? in.focus : in.active;
    if (!target || !IsEnabledChain(target)) return;
    MSG m{target,
          WM_MOUSEWHEEL,
          MAKEWPARAM(static_cast<WORD>(MouseKeys()),
                     static_cast<WORD>(static_cast<SHORT>(e.wheel_delta))),
          ScreenPoint(e.screen),
          e.time,
          e.screen};
    Queue(target, m);
    return;
  }

  // A capturing window gets everything as client input without a hit test, so its client
  // coordinates may be negative or beyond its size.
  HWND target = in.capture;
  LRESULT hit = HTCLIENT;
  if (!target) {
    target = DeepestWindowAt(e.screen);
    if (!target) return;
    // A disabled top-level window (the owner of a modal dialog) takes no input; a press on
    // it brings its enabled popup forward instead.
    if (!IsEnabledChain(target)) {
      HWND top = TopLevelOf(target);
      if (e.kind == Event::Kind::kButtonDown && top && (Find(top)->style & WS_DISABLED))
        if (HWND popup = GetWindow(top, GW_ENABLEDPOPUP)) Activate(popup, true);
      return;
    }
    // A window answering HTTRANSPARENT hands the point to its parent, which is then asked in turn.
    // If a top-level window answers so, the event is dropped.
    for (;;) {
      hit = Send(target, WM_NCHITTEST, 0, ScreenPoint(e.screen));
      if (hit != HTTRANSPARENT) break;
      Window* w = Find(target);
      if (!w || !w->parent) return;
      target = w->parent;
    }
    if (!Find(target)) return;
  }

  if (e.kind == Event::Kind::kButtonDown && !in.capture) {
    HWND top = TopLevelOf(target);
    if (top && top != in.active) {
      const LRESULT how = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                               MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
      // MA_NOACTIVATE falls through both tests: the window stays inactive but still gets the
      // press.
      if (how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT) Activate(top, true);
      if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) return;
      if (!Find(target)) return;
    }
  }
  // Read again here, because the activation handlers above may have set the capture.
  if (!in.capture) {
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
         MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
    if (!Find(target)) return;
  }

  MSG m{};
  m.hwnd = target;
  m.time = e.time;
  m.pt = e.screen;
  if (hit == HTCLIENT) {
    POINT client = e.screen;
    ScreenToClient(target, &client);
    m.message = message;
    m.wParam = MouseKeys();
    m.lParam = MAKELPARAM(static_cast<SHORT>(client.x), static_cast<SHORT>(client.y));
    if (e.kind == Event::Kind::kButtonDown) {
      // Called whatever the class style is, so that the press is recorded for the next comparison.
      const bool dbl = IsDoubleClick(target, message, e.screen, e.time);
      Window* w = Find(target);
      // Each double-click message is its press message plus 2: WM_LBUTTONDOWN 0x201 gives
      // WM_LBUTTONDBLCLK 0x203.
      if (dbl && w && (w->window_class->style & CS_DBLCLKS)) m.message = message + 2;
    }
  } else {
    // The non-client messages run parallel to the client ones: 0x201 - 0x200 + 0xA0 is 0xA1,
    // WM_NCLBUTTONDOWN. Their wParam is the hit code and their position stays in screen
    // coordinates.
    m.message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = ScreenPoint(e.screen);
    if (e.kind == Event::Kind::kButtonDown && IsDoubleClick(target, message, e.screen, e.time))
      m.message += 2;
  }
  Queue(target, m);
}

void HandleKey(const Event& e) {
  InputState& in = Manager().input;
  const UINT vk = e.virtual_key & 0xFF;
  const bool down = e.kind == Event::Kind::kKeyDown;
  // Must be read before the state is overwritten; it tells auto-repeat from a first press.
  const bool was_down = in.key_down[vk] != 0;
  in.key_down[vk] = down ? 1 : 0;
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) in.key_down[VK_SHIFT] = in.key_down[vk];
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) in.key_down[VK_CONTROL] = in.key_down[vk];
  if (vk == VK_LMENU || vk == VK_RMENU) in.key_down[VK_MENU] = in.key_down[vk];
  // The desktop's own Caps Lock state wins (it may have been on before the program started);
  // the key's own press toggles it, as on Win32.
  if (e.caps_lock >= 0 && vk != VK_CAPITAL) in.key_toggled[VK_CAPITAL] = e.caps_lock ? 1 : 0;
  // Auto-repeat does not toggle, so holding the key flips the state once.
  if (down && !was_down) in.key_toggled[vk] ^= 1;
  if (down) in.typed[vk] = e.character;

  HWND target = in.focus ? in.focus : in.active;
  if (!target || !IsEnabledChain(target)) return;
  const bool alt = in.key_down[VK_MENU] != 0;
  const bool control = in.key_down[VK_CONTROL] != 0;
  // Ctrl+Alt is left out because AltGr arrives as that pair and types ordinary characters. Without
  // a focus window, keys go to the active window as system keys.
  const bool system = (alt && !control) || vk == VK_F10 || !in.focus;
  DWORD flags = 1;  // repeat count
  // Bit 29 means Alt is down, bit 30 that the key was down before, bit 31 that it is being
  // released. The first F4 press with Alt held gives 0x20000001, a plain release 0xC0000001.
  if (alt) flags |= 1u << 29;
  if (was_down) flags |= 1u << 30;
  if (!down) flags |= (1u << 30) | (1u << 31);
  MSG m{};
  m.hwnd = target;
  m.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // On Alt's own release key_down[VK_MENU] is already 0, so the test above would call it an
  // ordinary key.
  if (!down && vk == VK_MENU) m.message = WM_SYSKEYUP;
  m.wParam = vk;
  m.lParam = static_cast<LPARAM>(flags);
  m.time = e.time;
  m.pt = in.cursor_pos;
  Queue(target, m);
}

HWND WindowOfNative(backend::NativeWindow native) {
  for (HWND top : Manager().top_levels)
    if (Window* w = Find(top); w && w->native == native) return top;
  return nullptr;
}

void HandleDesktop(const Event& e) {
  HWND hwnd = WindowOfNative(e.window);
  Window* w = Find(hwnd);
  if (!w) return;
  switch (e.kind) {
    case Event::Kind::kCloseRequest:
      // Posted as a system command, so the window's procedure sees it in its normal message flow
      // and may refuse; the default turns it into WM_CLOSE.
      PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case Event::Kind::kExpose:
      if (IsShown(hwnd)) QueuePresent(hwnd, Region(e.rect));
      break;
    case Event::Kind::kMovedByDesktop:
      // The desktop reported only a new rectangle, so stacking order and activation are left
      // alone.
      SetWindowPos(hwnd, nullptr, e.rect.left, e.rect.top, Width(e.rect), Height(e.rect),
                   SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    default:
      break;
  }
}

}  // namespace

void ProcessBackendEvents() {
  backend::Backend* b = backend::Current();
  if (!b) return;
  // One event at a time, only when the thread has no input message waiting: the key state
  // then reads as of the message being handled, and hit testing sees the windows as they
  // are when the message is taken.
  ThreadQueue& mine = CurrentQueue();
  auto has_input = [&] {
    std::lock_guard<std::mutex> lock(mine.mutex);
    return !mine.input.empty();
  };
  Event e;
  // The queue is tested first, so no event is taken from the backend while a message waits. Events
  // that queue no input for this thread let the loop go on.
  while (!has_input() && b->NextEvent(&e)) {
    // What input makes the window draw (typed text, a paste) is never recorded.
    if (e.kind == Event::Kind::kButtonDown || e.kind == Event::Kind::kKeyDown)
      gdi::EndStartupGlyphs();
    switch (e.kind) {
      case Event::Kind::kMouseMove:
      case Event::Kind::kButtonDown:
      case Event::Kind::kButtonUp:
      case Event::Kind::kWheel:
        HandlePointer(e);
        break;
      case Event::Kind::kKeyDown:
      case Event::Kind::kKeyUp:
        HandleKey(e);
        break;
      default:
        HandleDesktop(e);
        break;
    }
  }
}

}  // namespace platform::window
