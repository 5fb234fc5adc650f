// The x11 backend's core: the screen, the event queue and waiting, cursors, the pointer.
#include "backend/x11/x11_backend.h"

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <poll.h>

#include <cstdio>
#include <cstring>

#include <win32/kernel.h>

#include "backend/x11/create_x11.h"
#include "backend/x11/event_trace.h"
#include "backend/x11/display_scale.h"
#include "gdi/scaled_text.h"

namespace platform::backend::x11 {

// Runs the link between the X server and the window layer. Server events are read and translated
// under mutex_ into pending_, NextEvent hands them out one at a time, and Wait sleeps until the
// server or wake_fd has something new. Positions cross between device pixels and the program's own
// through scale_, which is read from the open display, so connection_, display_ and scale_ must
// stay declared in that order. Cursors are made on first use and kept until the destructor.
X11Backend::X11Backend(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)),
      display_(connection_->display()),
      scale_(ReadDisplayScale(display_)) {
  gdi::SetTextScale(scale_.factor());
  screen_ = scale_.InsideProgram(RECT{0, 0, DisplayWidth(display_, connection_->screen()),
                                      DisplayHeight(display_, connection_->screen())});
  // Needs screen_ to be set already, since that is the fallback area.
  ReadWorkArea();
  // Held keys repeat as presses only, as on Win32.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display_, True, &supported);
}

// Runs while connection_ is still open, because members are destroyed only after this body. Each
// input context goes before the input method it belongs to, and each presenter before its window.
// The final XSync waits until the server has handled the requests.
X11Backend::~X11Backend() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto& [id, top] : windows_) {
    if (top.input_context) XDestroyIC(top.input_context);
    top.presenter.reset();
    XDestroyWindow(display_, top.xid);
  }
  windows_.clear();
  for (auto& [id, cursor] : cursors_) XFreeCursor(display_, cursor);
  if (input_method_) XCloseIM(input_method_);
  if (selection_window_) XDestroyWindow(display_, selection_window_);
  XSync(display_, False);
}

RECT X11Backend::ScreenRect() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return screen_;
}

RECT X11Backend::WorkArea() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return work_area_;
}

void X11Backend::ReadWorkArea() {
  work_area_ = screen_;
  const Atoms& a = connection_->atoms();
  std::vector<long> areas =
      connection_->ReadCardinals(connection_->root(), a.net_workarea, XA_CARDINAL);
  std::vector<long> desktop =
      connection_->ReadCardinals(connection_->root(), a.net_current_desktop, XA_CARDINAL);
  // Without one full group of four numbers, the work area stays the whole screen.
  if (areas.size() < 4) return;
  // One rectangle per desktop; a current desktop without one (or a nonsense number) takes
  // the first.
  size_t index = 0;
  // With 8 numbers there are two desktops: desktop 1 reads areas[4] to areas[7], while desktop 2
  // fails the test and reads from areas[0].
  if (!desktop.empty() && desktop[0] >= 0 && static_cast<size_t>(desktop[0]) < areas.size() / 4)
    index = static_cast<size_t>(desktop[0]);
  const long* r = &areas[index * 4];
  if (r[2] <= 0 || r[3] <= 0) return;
  // The property holds x, y, width and height, but a RECT wants edges: 0, 30, 1920, 1050 becomes
  // 0, 30, 1920, 1080 before scaling.
  work_area_ =
      scale_.InsideProgram(RECT{static_cast<LONG>(r[0]), static_cast<LONG>(r[1]),
                                static_cast<LONG>(r[0] + r[2]), static_cast<LONG>(r[1] + r[3])});
}

// The pointer leads into the map's own entry, so it holds until that window is erased; adding
// other windows does not move it.
X11Backend::TopLevel* X11Backend::Find(NativeWindow window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

X11Backend::TopLevel* X11Backend::FindX(Window xid) {
  return Find(static_cast<NativeWindow>(xid));
}

// The time is taken when the event is queued, not when NextEvent hands it out.
void X11Backend::Push(Event event) {
  event.time = GetTickCount();
  pending_.push_back(Pending{event, nullptr});
}

// Calls share the queue with events, so they run in their place in the order.
void X11Backend::PushCall(std::function<void()> call) {
  pending_.push_back(Pending{Event{}, std::move(call)});
}

bool X11Backend::NextEvent(Event* event) {
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      while (pending_.empty() && XPending(display_) > 0) {
        XEvent xevent;
        XNextEvent(display_, &xevent);
        TraceXEvent(xevent);
        // The first key opens the input method. Its symbol is read first: opening takes in
        // further events, and a keyboard mapping changed by them (tools that type by
        // remapping a spare key do so) would give this key another one.
        if (xevent.type == KeyPress && !input_method_tried_) {
          char ignored[8];
          opening_key_ = OpeningKey{xevent.xkey.time, xevent.xkey.keycode, NoSymbol};
          XLookupString(&xevent.xkey, ignored, sizeof ignored, &opening_key_.symbol, nullptr);
          focus_xid_ = xevent.xkey.window;
          StartInputMethod();
        }
        if (XFilterEvent(&xevent, None)) continue;
        Translate(xevent);
      }
      if (pending_.empty()) return false;
      Pending next = std::move(pending_.front());
      pending_.pop_front();
      if (!next.call) {
        *event = next.event;
        return true;
      }
      call = std::move(next.call);
    }
    call();
  }
}

void X11Backend::Wait(int wake_fd, int timeout_ms) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!pending_.empty() || XPending(display_) > 0) return;
  }
  pollfd fds[2] = {{connection_->fd(), POLLIN, 0}, {wake_fd, POLLIN, 0}};
  poll(fds, wake_fd >= 0 ? 2 : 1, timeout_ms);
}

namespace {

// The cursor font's shape for each system cursor (the IDC_* numbers); the arrow for the rest.
struct SystemCursorShape {
  int id;
  unsigned int shape;
};
constexpr SystemCursorShape kCursorShapes[] = {
    {32513, XC_xterm},                // IDC_IBEAM
    {32514, XC_watch},                // IDC_WAIT
    {32515, XC_crosshair},            // IDC_CROSS
    {32516, XC_sb_up_arrow},          // IDC_UPARROW
    {32642, XC_bottom_right_corner},  // IDC_SIZENWSE
    {32643, XC_bottom_left_corner},   // IDC_SIZENESW
    {32644, XC_sb_h_double_arrow},    // IDC_SIZEWE
    {32645, XC_sb_v_double_arrow},    // IDC_SIZENS
    {32646, XC_fleur},                // IDC_SIZEALL
    {32648, XC_X_cursor},             // IDC_NO
    {32649, XC_hand2},                // IDC_HAND
    {32650, XC_watch},                // IDC_APPSTARTING
    {32651, XC_question_arrow},       // IDC_HELP
};

unsigned int FontCursorShape(int id) {
  for (const SystemCursorShape& c : kCursorShapes)
    if (c.id == id) return c.shape;
  return XC_left_ptr;
}

}  // namespace

Cursor X11Backend::CursorFor(int id) {
  auto it = cursors_.find(id);
  if (it != cursors_.end()) return it->second;
  Cursor cursor = 0;
  if (id == 0) {
    // No cursor: a one-pixel transparent one.
    static const char kBlank[1] = {0};
    Pixmap pixmap = XCreateBitmapFromData(display_, connection_->root(), kBlank, 1, 1);
    XColor black{};
    cursor = XCreatePixmapCursor(display_, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(display_, pixmap);
  } else {
    cursor = XCreateFontCursor(display_, FontCursorShape(id));
  }
  cursors_[id] = cursor;
  return cursor;
}

void X11Backend::SetCursorShape(int system_cursor_id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // cursor_id_ starts at -1, so a first request for 0, the blank cursor, still gets through.
  if (system_cursor_id == cursor_id_) return;
  cursor_id_ = system_cursor_id;
  // The pointer is over at most one of them; each shows the shape last asked for.
  const Cursor cursor = CursorFor(system_cursor_id);
  for (auto& [id, top] : windows_) XDefineCursor(display_, top.xid, cursor);
  XFlush(display_);
}

POINT X11Backend::CursorPosition() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(display_, connection_->root(), &root, &child, &root_x, &root_y, &x, &y, &mask);
  return POINT{scale_.ToProgram(root_x), scale_.ToProgram(root_y)};
}

void X11Backend::WarpCursor(POINT screen) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // With no source window the move is unconditional, and the root as destination makes the
  // coordinates absolute.
  XWarpPointer(display_, None, connection_->root(), 0, 0, 0, 0, scale_.ToDevice(screen.x),
               scale_.ToDevice(screen.y));
  XFlush(display_);
}

void X11Backend::Beep() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  XBell(display_, 0);  // the volume the user set for the bell
  XFlush(display_);
}

}  // namespace platform::backend::x11

namespace platform::backend {

// Returns null after printing the reason when no connection opens; otherwise the backend takes
// ownership of it.
std::unique_ptr<Backend> CreateX11() {
  std::string why;
  std::unique_ptr<x11::Connection> connection = x11::Connection::Open(&why);
  if (!connection) {
    std::fprintf(stderr, "checkpass: %s\n", why.c_str());
    return nullptr;
  }
  return std::make_unique<x11::X11Backend>(std::move(connection));
}

}  // namespace platform::backend
