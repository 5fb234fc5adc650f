// Top-level windows as X windows: creation and the properties the desktop reads, show
// states, geometry, title, icon, shape, stacking and activation.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <vector>

#include <win32/windows.h>

#include "backend/x11/x11_backend.h"
#include "gdi/icon.h"
#include "kernel/unicode.h"

namespace platform::backend::x11 {
namespace {

// _NET_WM_STATE client message actions.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;

bool HasCaption(DWORD style) {
  return (style & WS_CAPTION) == WS_CAPTION;
}

constexpr char16_t kMenuClass[] = u"#32768";
constexpr char16_t kTooltipClass[] = u"tooltips_class32";

// Menus and tooltips: popups that belong to another window and never appear on a taskbar
// are placed by the program alone, over everything, without the window manager. Tooltips
// and menus count by class too, since they take their final styles only while being created.
bool IsTransientPopup(const TopLevelDescription& d, const std::u16string& class_name) {
  if (class_name == kMenuClass || class_name == kTooltipClass) return true;
  return (d.style & WS_POPUP) && !HasCaption(d.style) && !(d.ex_style & WS_EX_APPWINDOW) &&
         (d.owner != 0 || (d.ex_style & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)));
}

std::u16string ClassNameOf(HWND hwnd) {
  WCHAR buffer[256] = {};
  const int length = GetClassNameW(hwnd, buffer, 256);
  return std::u16string(buffer, static_cast<size_t>(length > 0 ? length : 0));
}

void AppendIcon(std::vector<long>* data, HICON icon) {
  const gdi::IconObject* object = gdi::FindIcon(icon);
  if (!object || object->width <= 0 || object->height <= 0) return;
  data->push_back(object->width);
  data->push_back(object->height);
  for (std::uint32_t argb : object->pixels) data->push_back(static_cast<long>(argb));
}

}  // namespace

void X11Backend::WriteTitle(Window xid, const std::u16string& title) {
  const Atoms& a = connection_->atoms();
  const std::string utf8 = Utf16ToUtf8(title);
  XChangeProperty(display_, xid, a.net_wm_name, a.utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
  // WM_NAME for clients that read only the ICCCM name: Latin-1 text as STRING, any other as
  // compound text with one UTF-8 segment. Made here rather than by Xlib's converters, whose
  // locale tables take milliseconds to load before the first frame.
  std::string latin1;
  bool plain = true;
  for (char16_t unit : title) {
    if (unit > 0xFF || (unit < 0x20 && unit != u'\t' && unit != u'\n') ||
        (unit >= 0x7F && unit < 0xA0)) {
      plain = false;
      break;
    }
    latin1.push_back(static_cast<char>(unit));
  }
  const std::string compound = plain ? latin1 : "\x1b%G" + utf8 + "\x1b%@";
  XChangeProperty(display_, xid, XA_WM_NAME, plain ? XA_STRING : a.compound_text, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(compound.data()),
                  static_cast<int>(compound.size()));
}

// Position and size as the program placed the window; a window without a sizing border
// (WS_THICKFRAME) also gets equal minimum and maximum sizes, so that no window manager
// resizes it, except while the program has it maximised (a manager would refuse that).
XSizeHints X11Backend::SizeHintsOf(const TopLevel& top, const RECT& program) const {
  const RECT r = DeviceRect(program);
  XSizeHints hints{};
  hints.flags = USPosition | USSize | PPosition | PSize;
  hints.x = r.left;
  hints.y = r.top;
  hints.width = std::max<int>(r.right - r.left, 1);
  hints.height = std::max<int>(r.bottom - r.top, 1);
  if (top.fixed_size && top.state != ShowState::kMaximized) {
    hints.flags |= PMinSize | PMaxSize;
    hints.min_width = hints.max_width = hints.width;
    hints.min_height = hints.max_height = hints.height;
  }
  return hints;
}

void X11Backend::WriteWindowProperties(TopLevel& top, const TopLevelDescription& d,
                                       const std::u16string& window_class) {
  const Atoms& a = connection_->atoms();
  const Window xid = top.xid;
  WriteTitle(xid, d.title);

  // WM_CLASS names the program, the same in every run and for all of its windows (window
  // class names may be made up at run time): "checkpass", "Checkpass".
  std::string instance = program_invocation_short_name && *program_invocation_short_name
                             ? program_invocation_short_name
                             : "checkpass";
  std::string class_name = instance;
  class_name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(class_name[0])));
  XClassHint class_hint{instance.data(), class_name.data()};
  XSizeHints size_hints = SizeHintsOf(top, d.rect);
  XWMHints wm_hints{};
  wm_hints.flags = InputHint | StateHint;
  wm_hints.input = True;
  wm_hints.initial_state = NormalState;
  // Also WM_CLIENT_MACHINE, which _NET_WM_PID needs to mean anything.
  XSetWMProperties(display_, xid, nullptr, nullptr, nullptr, 0, &size_hints, &wm_hints,
                   &class_hint);

  Atom protocols[] = {a.wm_delete_window};
  XSetWMProtocols(display_, xid, protocols, 1);
  const long pid = getpid();
  XChangeProperty(display_, xid, a.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);

  if ((d.style & WS_POPUP) && !HasCaption(d.style)) {
    // flags: decorations given; decorations: none.
    const long motif[5] = {2, 0, 0, 0, 0};
    XChangeProperty(display_, xid, a.motif_wm_hints, a.motif_wm_hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
  }

  Atom type = a.net_wm_window_type_normal;
  if (top.override_redirect)
    type = window_class == kTooltipClass ? a.net_wm_window_type_tooltip
                                         : a.net_wm_window_type_popup_menu;
  else if (d.ex_style & WS_EX_TOOLWINDOW)
    type = a.net_wm_window_type_utility;
  XChangeProperty(display_, xid, a.net_wm_window_type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);

  std::vector<Atom> states;
  if (d.ex_style & WS_EX_TOPMOST) states.push_back(a.net_wm_state_above);
  if ((d.ex_style & WS_EX_TOOLWINDOW) && !(d.ex_style & WS_EX_APPWINDOW))
    states.push_back(a.net_wm_state_skip_taskbar);
  if (!states.empty())
    XChangeProperty(display_, xid, a.net_wm_state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()),
                    static_cast<int>(states.size()));

  if (d.owner && !(d.ex_style & WS_EX_APPWINDOW))
    XSetTransientForHint(display_, xid, static_cast<Window>(d.owner));
}

NativeWindow X11Backend::CreateTopLevel(const TopLevelDescription& d) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  TopLevel top;
  top.hwnd = d.hwnd;
  top.rect = d.rect;
  const std::u16string window_class = ClassNameOf(d.hwnd);
  top.override_redirect = IsTransientPopup(d, window_class);
  top.is_menu = window_class == kMenuClass;
  top.fixed_size = !top.override_redirect && !(d.style & WS_THICKFRAME);
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;  // exposure repaints from the surface, no flash
  attributes.border_pixel = 0;
  attributes.bit_gravity = NorthWestGravity;
  attributes.override_redirect = top.override_redirect ? True : False;
  attributes.event_mask = kTopLevelEvents;
  attributes.cursor = CursorFor(cursor_id_ < 0 ? 32512 : cursor_id_);
  const RECT device = DeviceRect(d.rect);
  const unsigned width = static_cast<unsigned>(std::max<LONG>(device.right - device.left, 1));
  const unsigned height = static_cast<unsigned>(std::max<LONG>(device.bottom - device.top, 1));
  top.xid = XCreateWindow(
      display_, connection_->root(), device.left, device.top, width, height, 0,
      connection_->depth(), InputOutput, connection_->visual(),
      CWBackPixmap | CWBorderPixel | CWBitGravity | CWOverrideRedirect | CWEventMask | CWCursor,
      &attributes);
  WriteWindowProperties(top, d, window_class);
  CreateInputContext(top);  // once the input method is open
  top.presenter = std::make_unique<Presenter>(*connection_, top.xid, mutex_);
  if (!scale_.identity()) top.scaled = std::make_unique<gdi::ScaledPresent>(scale_);
  const auto id = static_cast<NativeWindow>(top.xid);
  windows_.emplace(id, std::move(top));
  XFlush(display_);
  return id;
}

void X11Backend::DestroyTopLevel(NativeWindow window) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  TopLevel* top = Find(window);
  if (!top) return;
  if (move_ && move_->xid == top->xid) EndMove(CurrentTime);
  if (menu_grab_ == top->xid) ReleaseMenuGrab();
  if (top->input_context) XDestroyIC(top->input_context);
  if (focus_xid_ == top->xid) focus_xid_ = 0;
  top->presenter.reset();
  XDestroyWindow(display_, top->xid);
  windows_.erase(window);
  XFlush(display_);
}

// Adds or removes up to two _NET_WM_STATE atoms: through the window manager while it manages
// the window, in the property itself otherwise.
void X11Backend::SetNetState(TopLevel& top, Atom first, Atom second, bool on) {
  const Atoms& a = connection_->atoms();
  if (top.mapped && connection_->WindowManagerRunning()) {
    SendRootMessage(display_, connection_->root(), top.xid, a.net_wm_state,
                    on ? kStateAdd : kStateRemove, static_cast<long>(first),
                    static_cast<long>(second), 1);
    return;
  }
  std::vector<long> current = connection_->ReadCardinals(top.xid, a.net_wm_state, XA_ATOM);
  std::vector<Atom> states;
  for (long s : current)
    if (static_cast<Atom>(s) != first && static_cast<Atom>(s) != second)
      states.push_back(static_cast<Atom>(s));
  if (on) {
    states.push_back(first);
    if (second) states.push_back(second);
  }
  XChangeProperty(display_, top.xid, a.net_wm_state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()),
                  static_cast<int>(states.size()));
}

void X11Backend::SetShowState(NativeWindow window, ShowState state, bool activate) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  TopLevel* top = Find(window);
  if (!top) return;
  const Atoms& a = connection_->atoms();
  const ShowState old = top->state;
  top->state = state;
  // Without a window manager nothing says that a window which left the screen is minimised:
  // it says so itself, so that a second copy of the program can tell and bring it back.
  const bool marks_own_state = !top->override_redirect && !connection_->WindowManagerRunning();
  if (marks_own_state && old == ShowState::kMinimized && state != ShowState::kMinimized)
    SetNetState(*top, a.net_wm_state_hidden, 0, false);
  switch (state) {
    case ShowState::kHidden:
      if (top->is_menu && menu_grab_ == top->xid) ReleaseMenuGrab();
      if (top->override_redirect)
        XUnmapWindow(display_, top->xid);
      else
        XWithdrawWindow(display_, top->xid, connection_->screen());
      break;
    case ShowState::kNormal:
    case ShowState::kMaximized:
      if (!top->override_redirect &&
          (old == ShowState::kMaximized) != (state == ShowState::kMaximized)) {
        if (top->fixed_size) {
          XSizeHints hints = SizeHintsOf(*top, top->rect);
          XSetWMNormalHints(display_, top->xid, &hints);
        }
        SetNetState(*top, a.net_wm_state_maximized_vert, a.net_wm_state_maximized_horz,
                    state == ShowState::kMaximized);
      }
      if (old == ShowState::kHidden || old == ShowState::kMinimized || !top->mapped) {
        if (activate)
          XMapRaised(display_, top->xid);
        else
          XMapWindow(display_, top->xid);
      }
      if (activate && !top->override_redirect) ActivateX(top->xid);
      if (top->is_menu) GrabForMenu(top->xid);
      break;
    case ShowState::kMinimized:
      if (connection_->WindowManagerRunning() && !top->override_redirect) {
        if (old == ShowState::kHidden) {
          XWMHints hints{};
          hints.flags = InputHint | StateHint;
          hints.input = True;
          hints.initial_state = IconicState;
          XSetWMHints(display_, top->xid, &hints);
          XMapWindow(display_, top->xid);
        } else {
          XIconifyWindow(display_, top->xid, connection_->screen());
        }
      } else {
        // Nothing on this desktop can show an icon: the window just leaves the screen.
        if (marks_own_state) SetNetState(*top, a.net_wm_state_hidden, 0, true);
        XUnmapWindow(display_, top->xid);
      }
      break;
  }
  XFlush(display_);
}

// An open menu closes on a press anywhere, also over other clients' windows: while it is
// shown the pointer is grabbed, with our own windows still getting their events.
void X11Backend::GrabForMenu(Window xid) {
  XUngrabPointer(display_, CurrentTime);  // the press that opened the menu
  const int status =
      XGrabPointer(display_, xid, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (status == GrabSuccess) menu_grab_ = xid;
}

void X11Backend::ReleaseMenuGrab() {
  XUngrabPointer(display_, CurrentTime);
  menu_grab_ = 0;
}

void X11Backend::SetGeometry(NativeWindow window, const RECT& r) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  TopLevel* top = Find(window);
  if (!top) return;
  const RECT old = top->rect;
  top->rect = r;
  const RECT device = DeviceRect(r);
  const unsigned width = static_cast<unsigned>(std::max<LONG>(device.right - device.left, 1));
  const unsigned height = static_cast<unsigned>(std::max<LONG>(device.bottom - device.top, 1));
  if (old.left == r.left && old.top == r.top && old.right == r.right && old.bottom == r.bottom)
    return;
  top->requested_geometry.push_back(r);
  if (top->requested_geometry.size() > 16) top->requested_geometry.pop_front();
  if (top->fixed_size &&
      (old.right - old.left != r.right - r.left || old.bottom - old.top != r.bottom - r.top)) {
    XSizeHints hints = SizeHintsOf(*top, r);
    XSetWMNormalHints(display_, top->xid, &hints);
  }
  XMoveResizeWindow(display_, top->xid, device.left, device.top, width, height);
  XFlush(display_);
}

void X11Backend::SetTitle(NativeWindow window, const std::u16string& title) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (TopLevel* top = Find(window)) {
    WriteTitle(top->xid, title);
    XFlush(display_);
  }
}

void X11Backend::SetIcon(NativeWindow window, HICON small_icon, HICON big_icon) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  TopLevel* top = Find(window);
  if (!top) return;
  std::vector<long> data;
  AppendIcon(&data, small_icon);
  if (big_icon != small_icon) AppendIcon(&data, big_icon);
  const Atom property = connection_->atoms().net_wm_icon;
  if (data.empty())
    XDeleteProperty(display_, top->xid, property);
  else
    XChangeProperty(display_, top->xid, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
  XFlush(display_);
}

void X11Backend::SetShape(NativeWindow window, const pixman_region32_t* shape) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  TopLevel* top = Find(window);
  if (!top || !connection_->has_shape()) return;
  if (!shape) {
    XShapeCombineMask(display_, top->xid, ShapeBounding, 0, 0, None, ShapeSet);
  } else {
    gdi::PixRegion device;
    scale_.ToDevice(*shape, device.get());
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(device.get(), &count);
    std::vector<XRectangle> rects;
    rects.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      rects.push_back(XRectangle{static_cast<short>(boxes[i].x1), static_cast<short>(boxes[i].y1),
                                 static_cast<unsigned short>(boxes[i].x2 - boxes[i].x1),
                                 static_cast<unsigned short>(boxes[i].y2 - boxes[i].y1)});
    // pixman keeps its rectangles in y-x bands.
    XShapeCombineRectangles(display_, top->xid, ShapeBounding, 0, 0, rects.data(), count, ShapeSet,
                            YXBanded);
  }
  XFlush(display_);
}

void X11Backend::Raise(NativeWindow window) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (TopLevel* top = Find(window)) {
    XRaiseWindow(display_, top->xid);
    XFlush(display_);
  }
}

void X11Backend::ActivateX(Window xid) {
  const Atoms& a = connection_->atoms();
  if (connection_->WindowManagerSupports(a.net_active_window)) {
    // Source 1: a normal application asks.
    SendRootMessage(display_, connection_->root(), xid, a.net_active_window, 1,
                    static_cast<long>(last_time_), 0);
  } else {
    // Without a window manager the focus is ours to set; a window not yet viewable
    // refuses it, which the error trap absorbs.
    ErrorTrap trap(display_);
    XSetInputFocus(display_, xid, RevertToParent, CurrentTime);
  }
  XFlush(display_);
}

void X11Backend::Activate(NativeWindow window) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  TopLevel* top = Find(window);
  // Menus and tooltips take no focus: key input goes to the window layer's focus anyway.
  if (!top || top->override_redirect || top->state == ShowState::kHidden) return;
  ActivateX(top->xid);
}

void X11Backend::Present(NativeWindow window, const gdi::Surface& surface,
                         const pixman_region32_t& damage) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  TopLevel* top = Find(window);
  if (!top || !top->presenter) return;
  if (!top->scaled) {
    top->presenter->Present(surface, damage);
  } else {
    gdi::PixRegion device_damage;
    const gdi::Surface& device = top->scaled->Render(surface, damage, &device_damage);
    top->presenter->Present(device, *device_damage.get());
  }
  // The server has asked for the window's contents and now has them: its start-up frame
  // is on the screen.
  if (top->exposed) top->shown_drawn = true;
}

gdi::PixelAllocator X11Backend::SurfaceAllocator(NativeWindow window) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  TopLevel* top = Find(window);
  // At another scale the server gets a scaled copy, never the surface itself.
  if (!top || !top->presenter || top->scaled || !top->presenter->may_share()) return nullptr;
  return [this, window](int width, int height) -> std::unique_ptr<gdi::PixelBlock> {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    TopLevel* owner = Find(window);
    return owner && owner->presenter ? owner->presenter->MakeSharedBlock(width, height) : nullptr;
  };
}

void X11Backend::BeforeDrawing(NativeWindow window) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (TopLevel* top = Find(window); top && top->presenter) top->presenter->WaitForShm();
}

}  // namespace platform::backend::x11
