// Moving a window with the mouse: the window manager does it when it offers
// _NET_WM_MOVERESIZE; otherwise the backend grabs the pointer and follows it until the
// button goes up, reporting each position as a move by the desktop.
#include <X11/Xlib.h>

#include "backend/x11/x11_backend.h"

namespace platform::backend::x11 {
namespace {

constexpr long kMoveResizeMove = 8;
constexpr long kSourceApplication = 1;

}  // namespace

void X11Backend::BeginInteractiveMove(NativeWindow window, POINT) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  TopLevel* top = Find(window);
  if (!top || move_) return;
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(display_, connection_->root(), &root, &child, &root_x, &root_y, &x, &y, &mask);
  if (!(mask & Button1Mask)) return;  // a move follows a held left button only
  const Atoms& a = connection_->atoms();
  if (connection_->WindowManagerSupports(a.net_wm_moveresize)) {
    // The press's implicit grab must end for the manager to take the pointer.
    XUngrabPointer(display_, CurrentTime);
    SendRootMessage(display_, connection_->root(), top->xid, a.net_wm_moveresize, root_x, root_y,
                    kMoveResizeMove, Button1, kSourceApplication);
    XFlush(display_);
    return;
  }
  const int status =
      XGrabPointer(display_, top->xid, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                   GrabModeAsync, None, CursorFor(32646), CurrentTime);
  if (status != GrabSuccess) return;
  move_ = std::make_unique<Move>();
  move_->xid = top->xid;
  move_->start_pointer = POINT{scale_.ToProgram(root_x), scale_.ToProgram(root_y)};
  move_->start_window = POINT{top->rect.left, top->rect.top};
  XFlush(display_);
}

bool X11Backend::TrackMove(const XEvent& original) {
  if (original.type != MotionNotify && original.type != ButtonRelease) return false;
  TopLevel* top = FindX(move_->xid);
  if (!top) {
    EndMove(CurrentTime);
    return false;
  }
  XEvent x = original;
  if (x.type == MotionNotify) {
    XEvent next;
    while (XCheckTypedEvent(display_, MotionNotify, &next)) x = next;
  }
  const int root_x = scale_.ToProgram(x.type == MotionNotify ? x.xmotion.x_root : x.xbutton.x_root);
  const int root_y = scale_.ToProgram(x.type == MotionNotify ? x.xmotion.y_root : x.xbutton.y_root);
  const LONG left = move_->start_window.x + (root_x - move_->start_pointer.x);
  const LONG top_edge = move_->start_window.y + (root_y - move_->start_pointer.y);
  if (left != top->rect.left || top_edge != top->rect.top) {
    const RECT now{left, top_edge, left + (top->rect.right - top->rect.left),
                   top_edge + (top->rect.bottom - top->rect.top)};
    top->rect = now;
    top->requested_geometry.push_back(now);
    XMoveWindow(display_, top->xid, scale_.ToDevice(now.left), scale_.ToDevice(now.top));
    Event e;
    e.kind = Event::Kind::kMovedByDesktop;
    e.window = static_cast<NativeWindow>(top->xid);
    e.rect = now;
    Push(e);
  }
  if (x.type == ButtonRelease && x.xbutton.button == Button1) {
    last_time_ = x.xbutton.time;
    EndMove(x.xbutton.time);
    // The release ends the move; the button state is brought up to date with it.
    ReleaseButtonsNotIn(0, POINT{root_x, root_y});
  }
  return true;
}

void X11Backend::EndMove(Time time) {
  XUngrabPointer(display_, time);
  XFlush(display_);
  move_.reset();
}

}  // namespace platform::backend::x11
