// X events → the seam's events: pointer and keys (through the input method), exposure,
// moves by the window manager, map state and focus changes, close requests.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <string>
#include <utility>

#include <win32/windows.h>

#include "backend/x11/keysym_vk.h"
#include "backend/x11/x11_backend.h"
#include "kernel/unicode.h"

namespace platform::backend::x11 {
namespace {

constexpr unsigned int kButtonMasks[3] = {Button1Mask, Button3Mask, Button2Mask};

// X buttons 1 left, 2 middle, 3 right → 0 left, 1 right, 2 middle; -1 for the rest.
int SeamButton(unsigned int x_button) {
  switch (x_button) {
    case Button1:
      return 0;
    case Button2:
      return 2;
    case Button3:
      return 1;
    default:
      return -1;
  }
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

POINT X11Backend::ScreenPoint(const TopLevel& top, int x, int y) const {
  // Relative to where the window layer believes the window is, so that its hit testing
  // agrees with the pointer even before a move by the desktop has been reported.
  return POINT{top.rect.left + scale_.ToProgram(x), top.rect.top + scale_.ToProgram(y)};
}

RECT X11Backend::ProgramRect(const RECT& device, const RECT& before) const {
  const int left = scale_.ToProgram(device.left), top = scale_.ToProgram(device.top);
  const auto length = [&](int device_length, int program_length) {
    return scale_.ToDevice(program_length) == device_length ? program_length
                                                            : scale_.LengthToProgram(device_length);
  };
  return RECT{left, top, left + length(device.right - device.left, before.right - before.left),
              top + length(device.bottom - device.top, before.bottom - before.top)};
}

// A release the window never saw (the window manager took over a move, or the pointer was
// grabbed elsewhere) is reported before anything else, so that the key state stays true.
void X11Backend::ReleaseButtonsNotIn(unsigned int state, POINT at) {
  for (int b = 0; b < 3; ++b) {
    if (!(buttons_reported_ & (1u << b)) || (state & kButtonMasks[b])) continue;
    buttons_reported_ &= ~(1u << b);
    Event up;
    up.kind = Event::Kind::kButtonUp;
    up.button = b;
    up.screen = at;
    Push(up);
  }
}

void X11Backend::TranslatePointer(TopLevel& top, const XEvent& original) {
  XEvent x = original;
  Event e;
  switch (x.type) {
    case MotionNotify: {
      // Only the latest position of a burst matters.
      XEvent next;
      while (XCheckTypedWindowEvent(display_, top.xid, MotionNotify, &next)) x = next;
      last_time_ = x.xmotion.time;
      e.kind = Event::Kind::kMouseMove;
      e.screen = ScreenPoint(top, x.xmotion.x, x.xmotion.y);
      ReleaseButtonsNotIn(x.xmotion.state, e.screen);
      Push(e);
      return;
    }
    case EnterNotify:
    case LeaveNotify: {
      const XCrossingEvent& c = x.xcrossing;
      last_time_ = c.time;
      if (c.mode != NotifyNormal) return;
      // Leaving reports a position outside the window: the window layer then sees the
      // pointer gone and sends WM_MOUSELEAVE where it was asked for.
      e.kind = Event::Kind::kMouseMove;
      e.screen = ScreenPoint(top, c.x, c.y);
      ReleaseButtonsNotIn(c.state, e.screen);
      Push(e);
      return;
    }
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& b = x.xbutton;
      last_time_ = b.time;
      e.screen = ScreenPoint(top, b.x, b.y);
      if (b.button == Button4 || b.button == Button5) {
        if (x.type == ButtonRelease) return;
        e.kind = Event::Kind::kWheel;
        e.wheel_delta = b.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
        Push(e);
        return;
      }
      const int button = SeamButton(b.button);
      if (button < 0) return;
      if (x.type == ButtonPress) {
        ReleaseButtonsNotIn(b.state, e.screen);
        buttons_reported_ |= 1u << button;
        e.kind = Event::Kind::kButtonDown;
      } else {
        if (!(buttons_reported_ & (1u << button))) return;
        buttons_reported_ &= ~(1u << button);
        e.kind = Event::Kind::kButtonUp;
      }
      e.button = button;
      Push(e);
      return;
    }
    default:
      return;
  }
}

void X11Backend::TranslateKey(TopLevel& top, XKeyEvent& key) {
  last_time_ = key.time;
  const OpeningKey opening = std::exchange(opening_key_, OpeningKey{});
  const bool opened_by_this =
      key.type == KeyPress && opening.time == key.time && opening.keycode == key.keycode;
  const KeySym base = XLookupKeysym(&key, 0);
  if (key.type == KeyRelease) {
    if (UINT vk = VirtualKeyOf(base)) {
      Event up;
      up.kind = Event::Kind::kKeyUp;
      up.virtual_key = vk;
      up.caps_lock = (key.state & LockMask) ? 1 : 0;
      Push(up);
    }
    return;
  }
  std::string text(64, '\0');
  KeySym keysym = NoSymbol;
  bool has_keysym = true;
  if (top.input_context) {
    Status status = 0;
    int length = Xutf8LookupString(top.input_context, &key, text.data(),
                                   static_cast<int>(text.size()), &keysym, &status);
    if (status == XBufferOverflow) {
      text.resize(static_cast<size_t>(length) + 1);
      length = Xutf8LookupString(top.input_context, &key, text.data(),
                                 static_cast<int>(text.size()), &keysym, &status);
    }
    text.resize(status == XLookupChars || status == XLookupBoth
                    ? static_cast<size_t>(std::max(length, 0))
                    : 0);
    has_keysym = status == XLookupKeySym || status == XLookupBoth;
    // The key that opened the input method, looked up under a mapping changed meanwhile:
    // its symbol from before gives the character.
    if (opened_by_this && opening.symbol != NoSymbol && keysym != opening.symbol) {
      keysym = opening.symbol;
      has_keysym = true;
      text = Utf16ToUtf8(CharacterOfKeysym(keysym));
    }
  } else {
    const int length =
        XLookupString(&key, text.data(), static_cast<int>(text.size()), &keysym, nullptr);
    // Without an input method the characters are Latin-1.
    std::u16string latin;
    for (int i = 0; i < length; ++i)
      latin.push_back(static_cast<unsigned char>(text[static_cast<size_t>(i)]));
    text = Utf16ToUtf8(latin);
  }
  // Delete types nothing on Win32.
  if (keysym == XK_Delete || keysym == XK_KP_Delete) text.clear();
  const std::u16string typed = Utf8ToUtf16(text);

  UINT vk = has_keysym ? VirtualKeyOf(base) : 0;
  if (!vk && has_keysym) vk = VirtualKeyOf(keysym);
  size_t next_unit = 0;
  if (vk) {
    Event down;
    down.kind = Event::Kind::kKeyDown;
    down.virtual_key = vk;
    down.caps_lock = (key.state & LockMask) ? 1 : 0;
    if (typed.size() == 1) {
      down.character = typed[0];
      next_unit = 1;
    }
    Push(down);
  }
  // Text of no single key (input method results, surrogate pairs): one VK_PACKET press
  // per UTF-16 unit, whose character TranslateMessage turns into WM_CHAR.
  for (; next_unit < typed.size(); ++next_unit) {
    Event down;
    down.kind = Event::Kind::kKeyDown;
    down.virtual_key = kVkPacket;
    down.character = typed[next_unit];
    Push(down);
    Event up;
    up.kind = Event::Kind::kKeyUp;
    up.virtual_key = kVkPacket;
    Push(up);
  }
}

void X11Backend::TranslateConfigure(TopLevel& top, const XConfigureEvent& c) {
  if (top.state == ShowState::kHidden || top.state == ShowState::kMinimized) return;
  int x = c.x, y = c.y;
  if (!c.send_event) {
    // A real event is relative to the parent, which a window manager may have put in
    // between; the synthetic one a manager sends is already on the root.
    Window child = 0;
    XTranslateCoordinates(display_, top.xid, connection_->root(), 0, 0, &x, &y, &child);
  }
  const RECT device{x, y, x + c.width, y + c.height};
  for (auto it = top.requested_geometry.begin(); it != top.requested_geometry.end(); ++it)
    if (SameRect(DeviceRect(*it), device)) {
      top.requested_geometry.erase(top.requested_geometry.begin(), it + 1);
      return;
    }
  if (SameRect(device, DeviceRect(top.rect))) return;
  const RECT now = ProgramRect(device, top.rect);
  top.rect = now;
  top.requested_geometry.clear();
  Event e;
  e.kind = Event::Kind::kMovedByDesktop;
  e.window = static_cast<NativeWindow>(top.xid);
  e.rect = now;
  Push(e);
}

// Map state changed by someone else (another process restoring the window, the window
// manager iconifying it) becomes the system command Win32 sends for it.
void X11Backend::TranslateMapping(TopLevel& top, bool mapped) {
  top.mapped = mapped;
  if (top.override_redirect || connection_->WindowManagerRunning()) return;  // WM_STATE tells
  if (mapped && top.state == ShowState::kMinimized) {
    HWND hwnd = top.hwnd;
    PushCall([hwnd] { PostMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0); });
  }
}

void X11Backend::TranslateFocus(TopLevel& top, const XFocusChangeEvent& f) {
  if (f.mode == NotifyGrab || f.mode == NotifyUngrab) return;
  if (f.detail == NotifyPointer || f.detail == NotifyPointerRoot || f.detail == NotifyDetailNone)
    return;
  HWND hwnd = top.hwnd;
  if (f.type == FocusIn) {
    focus_xid_ = top.xid;
    // The focus coming back to a window that is on the screen: typing is likely.
    if (top.had_focus && top.shown_drawn && !input_method_tried_) StartInputMethod();
    top.had_focus = true;
    if (top.input_context) XSetICFocus(top.input_context);
    PushCall([hwnd] {
      if (GetActiveWindow() != hwnd && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd))
        SetActiveWindow(hwnd);
    });
  } else {
    if (focus_xid_ == top.xid) focus_xid_ = 0;
    if (top.input_context) XUnsetICFocus(top.input_context);
    PushCall([this, hwnd] {
      bool to_ours = false;
      {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        to_ours = FindX(focus) != nullptr;
      }
      // Focus went to another client: this program has no active window any more.
      if (!to_ours && GetActiveWindow() == hwnd) SetActiveWindow(nullptr);
    });
  }
}

void X11Backend::Translate(XEvent& x) {
  const Atoms& a = connection_->atoms();
  if (x.type == connection_->shm_completion_type()) {
    if (TopLevel* top = FindX(reinterpret_cast<XShmCompletionEvent&>(x).drawable))
      if (top->presenter) top->presenter->Completed();
    return;
  }
  switch (x.type) {
    case SelectionRequest:
      AnswerSelectionRequest(x.xselectionrequest);
      return;
    case SelectionClear:
      if (x.xselectionclear.selection == a.clipboard) {
        own_clipboard_ = false;
        clipboard_utf8_.clear();
      } else if (x.xselectionclear.selection == XA_PRIMARY) {
        own_primary_ = false;
        primary_utf8_.clear();
      }
      return;
    case PropertyNotify:
      if (x.xproperty.window == connection_->root()) {
        if (x.xproperty.atom == a.net_workarea || x.xproperty.atom == a.net_current_desktop)
          ReadWorkArea();
        if (x.xproperty.atom == a.net_supporting_wm_check || x.xproperty.atom == a.net_supported)
          connection_->ForgetWindowManager();
        return;
      }
      break;
    default:
      break;
  }
  if (move_ && TrackMove(x)) return;
  TopLevel* top = FindX(x.xany.window);
  if (!top) return;
  switch (x.type) {
    case KeyPress:
    case KeyRelease:
      TranslateKey(*top, x.xkey);
      break;
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
    case ButtonPress:
    case ButtonRelease:
      TranslatePointer(*top, x);
      break;
    case Expose: {
      top->exposed = true;
      Event e;
      e.kind = Event::Kind::kExpose;
      e.window = static_cast<NativeWindow>(top->xid);
      e.rect = scale_.CoveringProgram(RECT{x.xexpose.x, x.xexpose.y, x.xexpose.x + x.xexpose.width,
                                           x.xexpose.y + x.xexpose.height});
      Push(e);
      break;
    }
    case ConfigureNotify:
      TranslateConfigure(*top, x.xconfigure);
      break;
    case MapNotify:
      TranslateMapping(*top, true);
      break;
    case UnmapNotify:
      TranslateMapping(*top, false);
      break;
    case FocusIn:
    case FocusOut:
      TranslateFocus(*top, x.xfocus);
      break;
    case PropertyNotify:
      if (x.xproperty.atom == a.wm_state && x.xproperty.state == PropertyNewValue) {
        std::vector<long> state = connection_->ReadCardinals(top->xid, a.wm_state, a.wm_state);
        if (state.empty()) break;
        HWND hwnd = top->hwnd;
        if (state[0] == IconicState &&
            (top->state == ShowState::kNormal || top->state == ShowState::kMaximized))
          PushCall([hwnd] { PostMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0); });
        else if (state[0] == NormalState && top->state == ShowState::kMinimized)
          PushCall([hwnd] { PostMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0); });
      }
      break;
    case ClientMessage:
      if (x.xclient.message_type == a.wm_protocols &&
          static_cast<Atom>(x.xclient.data.l[0]) == a.wm_delete_window) {
        Event e;
        e.kind = Event::Kind::kCloseRequest;
        e.window = static_cast<NativeWindow>(top->xid);
        Push(e);
      }
      break;
    default:
      break;
  }
}

}  // namespace platform::backend::x11
