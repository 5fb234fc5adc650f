// SetWindowPos, ShowWindow and the minimised and maximised states.
#include "gdi/surface.h"
#include "window/window_state.h"

namespace platform::window {
namespace {

// Changes a window's place, size, stacking, visibility and minimised or maximised state. The
// Minimize, Maximize and Restore helpers behind ShowWindow end in SetWindowPos, which offers the
// change to the window procedure, commits it to the Window, then updates the surface, backend,
// invalid areas, open DCs and activation. The helpers set or clear WS_MINIMIZE and WS_MAXIMIZE
// before that call, because SetWindowPos reads those bits to choose the client area and to decide
// whether normal_rect follows. A sent message may destroy the window, so a Window pointer is
// looked up again before it is used after one.
bool IsTopmostGroup(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && (w->ex_style & WS_EX_TOPMOST);
}

// Places hwnd in its sibling list after `after` (or at the top/bottom).
void Restack(Window& w, HWND after, UINT flags) {
  std::vector<HWND>& siblings = SiblingList(w);
  const bool top_level = IsTopLevel(w);
  // HWND_NOTOPMOST has no effect on a window that is not topmost.
  if (top_level && after == HWND_NOTOPMOST && !(w.ex_style & WS_EX_TOPMOST)) return;
  // The topmost bit changes before a position is chosen, because first_normal and the tests below
  // read it to learn which group the window now belongs to.
  if (top_level) {
    if (after == HWND_TOPMOST) w.ex_style |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) w.ex_style &= ~WS_EX_TOPMOST;
  }
  std::erase(siblings, w.hwnd);
  // Finds the end of the topmost run at the front of the list: with topmost T and U, the list [T,
  // U, A, B] gives the position of A. Child lists have no such run, so they give begin().
  auto first_normal = [&]() {
    auto it = siblings.begin();
    if (top_level)
      while (it != siblings.end() && IsTopmostGroup(*it)) ++it;
    return it;
  };
  std::vector<HWND>::iterator at;
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    // A normal top-level window stops below the topmost run: raising B in [T, A, B] gives [T, B,
    // A]. Children and topmost windows go to the very front.
    at = (top_level && !(w.ex_style & WS_EX_TOPMOST)) ? first_normal() : siblings.begin();
  } else if (after == HWND_BOTTOM) {
    // Dropping the topmost bit keeps the topmost windows one unbroken run at the front, which
    // first_normal relies on.
    if (top_level) w.ex_style &= ~WS_EX_TOPMOST;
    at = siblings.end();
  } else {
    // The window goes directly below `after`. If `after` is not in this list, the position stays
    // at the end, which is the bottom.
    at = std::find(siblings.begin(), siblings.end(), after);
    if (at != siblings.end()) ++at;
    if (top_level) {
      // A window never goes above a topmost group it is not part of, nor below it if it is.
      auto normal = first_normal();
      // With topmost T and U in [T, U, A], a normal window placed after T would get index 1 and is
      // moved to 2. A topmost window placed after A would get index 3 and is also moved to 2.
      if (!(w.ex_style & WS_EX_TOPMOST) && at < normal) at = normal;
      if ((w.ex_style & WS_EX_TOPMOST) && at > normal) at = normal;
    }
  }
  siblings.insert(at, w.hwnd);
  if (top_level && !(flags & SWP_NOOWNERZORDER)) {
    // Owned windows stay above their owner.
    std::vector<HWND> owned;
    // The owned windows are collected first because moving them changes the list being walked.
    // Each is then inserted directly before the owner, so owned P and Q keep their order: P, Q,
    // owner.
    for (HWND h : siblings)
      if (Window* o = Find(h); o && o->owner == w.hwnd) owned.push_back(h);
    for (HWND h : owned) {
      std::erase(siblings, h);
      auto pos = std::find(siblings.begin(), siblings.end(), w.hwnd);
      siblings.insert(pos, h);
    }
  }
}

void ResizeSurface(Window& w) {
  if (!w.surface) return;
  // A window of zero width still gets a surface one pixel wide, and one 10000 wide gets 8192.
  const int width = std::clamp<int>(Width(w.window_rect), 1, kMaxSurfaceSide);
  const int height = std::clamp<int>(Height(w.window_rect), 1, kMaxSurfaceSide);
  if (width != w.surface->width() || height != w.surface->height())
    w.surface->Resize(width, height);
}

}  // namespace

void SyncDesktopState(HWND hwnd, bool activate) {
  Window* w = Find(hwnd);
  if (!w || !w->native) return;
  backend::Backend* b = backend::Current();
  if (!b) return;
  // Hidden takes precedence: a window with WS_MINIMIZE but without WS_VISIBLE is reported as
  // kHidden. Minimised is tested before maximised.
  backend::ShowState state = backend::ShowState::kHidden;
  if (w->style & WS_VISIBLE) {
    state = (w->style & WS_MINIMIZE)   ? backend::ShowState::kMinimized
            : (w->style & WS_MAXIMIZE) ? backend::ShowState::kMaximized
                                       : backend::ShowState::kNormal;
  }
  b->SetShowState(w->native, state, activate);
}

}  // namespace platform::window

using namespace platform;
using namespace platform::window;

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Lookup(hwnd);
  if (!w || w->is_desktop) return FALSE;
  if (w->thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return FALSE;
  }
  // These two bits are results worked out further down, so values from the caller are discarded.
  flags &= ~(kNoClientSize | kNoClientMove);
  // Showing a visible window or hiding a hidden one is dropped, so that the code below takes these
  // flags as a real transition.
  if ((flags & SWP_SHOWWINDOW) && (w->style & WS_VISIBLE)) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !(w->style & WS_VISIBLE)) flags &= ~SWP_HIDEWINDOW;
  // Restack removes the window before searching for `after`, so a window placed after itself would
  // not be found and would sink to the bottom.
  if (insert_after == hwnd) flags |= SWP_NOZORDER;

  WINDOWPOS pos{hwnd, insert_after, x, y, cx, cy, flags};
  // The parts that stay unchanged are filled with current values, so a WM_WINDOWPOSCHANGING
  // handler sees real numbers and not the caller's ignored ones.
  if (flags & SWP_NOMOVE) {
    pos.x = w->window_rect.left;
    pos.y = w->window_rect.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = Width(w->window_rect);
    pos.cy = Height(w->window_rect);
  }
  if (!(flags & SWP_NOSENDCHANGING)) {
    Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if ((w = Find(hwnd)) == nullptr) return FALSE;
  }
  // The handler may have edited pos, so its flags replace the caller's; adding SWP_NOSIZE there,
  // for example, cancels the resize.
  flags = pos.flags;

  pos.x = ClampCoordinate(pos.x);
  pos.y = ClampCoordinate(pos.y);
  pos.cx = ClampExtent(pos.cx);
  pos.cy = ClampExtent(pos.cy);
  const RECT old_window = w->window_rect;
  const RECT old_client = w->client_rect;
  RECT new_window = old_window;
  if (!(flags & SWP_NOMOVE))
    new_window = Offset(new_window, pos.x - old_window.left, pos.y - old_window.top);
  if (!(flags & SWP_NOSIZE)) {
    new_window.right = new_window.left + std::max(pos.cx, 0);
    new_window.bottom = new_window.top + std::max(pos.cy, 0);
  }
  const bool moved = new_window.left != old_window.left || new_window.top != old_window.top;
  const bool sized =
      Width(new_window) != Width(old_window) || Height(new_window) != Height(old_window);
  // From here the flags tell what really changes: a move to the current position is reported as
  // SWP_NOMOVE.
  if (!moved) flags |= SWP_NOMOVE;
  if (!sized) flags |= SWP_NOSIZE;

  // By default the client area travels with the window at its old size, so a pure move needs no
  // WM_NCCALCSIZE.
  RECT new_client =
      Offset(old_client, new_window.left - old_window.left, new_window.top - old_window.top);
  if (w->style & WS_MINIMIZE) {
    // A minimised window has no client area.
    new_client = RECT{new_window.left, new_window.top, new_window.left, new_window.top};
  } else if (sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS params{};
    // On entry rgrc[0] is the proposed window rectangle; the handler overwrites it with the new
    // client rectangle, read back below. lppos points to a copy, so edits to it do not reach pos.
    params.rgrc[0] = new_window;
    params.rgrc[1] = old_window;
    params.rgrc[2] = old_client;
    WINDOWPOS calc = pos;
    calc.flags = flags;
    params.lppos = &calc;
    Send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    if ((w = Find(hwnd)) == nullptr) return FALSE;
    new_client = params.rgrc[0];
  }
  if (Width(new_client) == Width(old_client) && Height(new_client) == Height(old_client))
    flags |= kNoClientSize;
  if (new_client.left == old_client.left && new_client.top == old_client.top)
    flags |= kNoClientMove;

  const bool was_visible = (w->style & WS_VISIBLE) != 0;
  const bool was_shown = IsShown(hwnd);
  const bool redraw = !(flags & SWP_NOREDRAW);
  // The area the window covered in its parent, before the change.
  if (redraw && was_shown && w->parent && (moved || sized || (flags & SWP_HIDEWINDOW)))
    InvalidateParentArea(hwnd, old_window);

  w->window_rect = new_window;
  w->client_rect = new_client;
  // normal_rect is left alone while minimised or maximised, because Restore later returns the
  // window to it.
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal_rect = new_window;
  if (!(flags & SWP_NOZORDER)) Restack(*w, pos.hwndInsertAfter, flags);
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;

  const bool top_level = IsTopLevel(*w);
  backend::Backend* b = top_level ? backend::Current() : nullptr;
  // Minimised windows are skipped here and in SetGeometry below, so the small off-screen rectangle
  // reaches neither the surface nor the backend.
  if (top_level && !(w->style & WS_MINIMIZE)) ResizeSurface(*w);
  if (b && w->native) {
    if ((moved || sized) && !(w->style & WS_MINIMIZE)) b->SetGeometry(w->native, new_window);
    if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))
      SyncDesktopState(hwnd, !(flags & SWP_NOACTIVATE));
    // Restack has already run, so the front of the list shows whether this window came out on top;
    // only then is the backend asked to raise it.
    if (!(flags & SWP_NOZORDER) && Manager().top_levels.front() == hwnd) b->Raise(w->native);
  }

  if (redraw && IsShown(hwnd)) {
    const bool class_redraw =
        ((w->window_class->style & CS_HREDRAW) && Width(new_client) != Width(old_client)) ||
        ((w->window_class->style & CS_VREDRAW) && Height(new_client) != Height(old_client));
    // A full repaint is needed when the window has just appeared, when its class asks for it on
    // this change of size, or when a child moved, resized or was restacked.
    if (!was_shown || class_redraw || (w->parent && (moved || sized)) ||
        (w->parent && !(flags & SWP_NOZORDER))) {
      InvalidateClient(hwnd, nullptr, true, Children::kAll);
    } else if (!(flags & kNoClientSize)) {
      // Only what the larger size uncovered.
      Region exposed(RECT{0, 0, Width(new_client), Height(new_client)});
      // Growing from 100x100 to 150x100 leaves only x from 100 to 150 to repaint.
      exposed.Subtract(Region(RECT{0, 0, Width(old_client), Height(old_client)}));
      InvalidateClient(hwnd, &exposed, true, Children::kByStyle);
    }
    if (flags & SWP_FRAMECHANGED) w->frame_pending = true;
  }

  if (flags & SWP_HIDEWINDOW) {
    FocusAfterHide(hwnd);
    if (top_level && was_visible) ActivateAfterHide(hwnd);
  }

  if (!Manager().dcs.empty()) RefreshOpenDCs(TopLevelOf(hwnd));

  // Activation (WM_NCACTIVATE, WM_ACTIVATE, the focus) comes before WM_WINDOWPOSCHANGED, so
  // the window is active and focused by the time it hears about its new place and size.
  if (top_level && !(flags & SWP_NOACTIVATE) && IsShown(hwnd) && !(w->style & WS_MINIMIZE) &&
      !(w->style & WS_DISABLED) && !(w->ex_style & WS_EX_NOACTIVATE)) {
    SetActiveWindow(hwnd);
    // The change is already committed, so losing the window during activation still counts as
    // success.
    if ((w = Find(hwnd)) == nullptr) return TRUE;
  }

  // Activation handlers may have moved the window again, so the message reports the rectangle as
  // it is now.
  pos.x = w->window_rect.left;
  pos.y = w->window_rect.top;
  pos.cx = Width(w->window_rect);
  pos.cy = Height(w->window_rect);
  pos.flags = flags;
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI BringWindowToTop(HWND hwnd) {
  // Without SWP_NOACTIVATE this also activates a shown, enabled top-level window.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {

RECT MaximizedRect(HWND hwnd) {
  Window* w = Find(hwnd);
  backend::Backend* b = backend::Current();
  RECT work = b ? b->WorkArea() : RECT{0, 0, 1280, 760};
  // A child's rectangle is in its parent's client coordinates, so it maximises to that client area
  // from 0,0.
  if (w && w->parent) {
    if (Window* p = Find(w->parent))
      work = RECT{0, 0, Width(p->client_rect), Height(p->client_rect)};
  }
  MINMAXINFO info{};
  info.ptMaxSize = POINT{Width(work), Height(work)};
  info.ptMaxPosition = POINT{work.left, work.top};
  info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // The handler may have edited info. A ptMaxSize.x of 1920 with a ptMaxTrackSize.x of 800 gives a
  // width of 800.
  const LONG cx = std::min(info.ptMaxSize.x, info.ptMaxTrackSize.x);
  const LONG cy = std::min(info.ptMaxSize.y, info.ptMaxTrackSize.y);
  return RECT{info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + cx,
              info.ptMaxPosition.y + cy};
}

// The rectangle a minimised window occupies: off screen, as on Win32.
constexpr RECT kMinimizedRect{-32000, -32000, -32000 + 160, -32000 + 28};

void Minimize(HWND hwnd, bool activate) {
  Window* w = Find(hwnd);
  if (!w) return;
  // Minimising twice must not recompute restore_maximized: WS_MAXIMIZE is already cleared by then
  // and the flag would be lost.
  if (!(w->style & WS_MINIMIZE)) {
    w->restore_maximized = (w->style & WS_MAXIMIZE) != 0;
    w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
  }
  const bool was_visible = (w->style & WS_VISIBLE) != 0;
  SetWindowPos(hwnd, nullptr, kMinimizedRect.left, kMinimizedRect.top, Width(kMinimizedRect),
               Height(kMinimizedRect),
               SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if ((w = Find(hwnd)) == nullptr) return;
  // SetWindowPos syncs the backend only on a show or hide, so a window that was already visible is
  // synced here.
  if (was_visible) SyncDesktopState(hwnd, false);
  if (!activate && GetActiveWindow() == hwnd) ActivateAfterHide(hwnd);
  // Neither a minimised window nor a descendant of it may keep the keyboard focus.
  if (GetFocus() && (GetFocus() == hwnd || IsChild(hwnd, GetFocus()))) SetFocus(nullptr);
}

void Maximize(HWND hwnd, bool activate) {
  Window* w = Find(hwnd);
  if (!w) return;
  // The WM_GETMINMAXINFO sent in here may destroy the window, and its handler still sees the old
  // style bits.
  const RECT target = MaximizedRect(hwnd);
  if ((w = Find(hwnd)) == nullptr) return;
  w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
  // When activating, the null insert_after equals HWND_TOP and raises the window; otherwise the
  // stacking stays as it is.
  SetWindowPos(hwnd, nullptr, target.left, target.top, Width(target), Height(target),
               SWP_FRAMECHANGED | SWP_SHOWWINDOW | (activate ? 0 : SWP_NOACTIVATE | SWP_NOZORDER));
  SyncDesktopState(hwnd, activate);
}

void Restore(HWND hwnd, bool activate) {
  Window* w = Find(hwnd);
  if (!w) return;
  // A window minimised from the maximised state first returns to maximised. The flag is cleared,
  // so the next restore goes to normal_rect.
  if ((w->style & WS_MINIMIZE) && w->restore_maximized) {
    w->style &= ~WS_MINIMIZE;
    w->restore_maximized = false;
    Maximize(hwnd, activate);
    return;
  }
  const RECT target = w->normal_rect;
  w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  SetWindowPos(hwnd, nullptr, target.left, target.top, Width(target), Height(target),
               SWP_FRAMECHANGED | SWP_SHOWWINDOW | (activate ? 0 : SWP_NOACTIVATE | SWP_NOZORDER));
  SyncDesktopState(hwnd, activate);
}

}  // namespace

BOOL WINAPI ShowWindow(HWND hwnd, int command) {
  if (std::uint64_t id = 0; ForeignId(hwnd, &id)) {
    backend::Backend* b = backend::Current();
    return b && b->ShowForeign(id, command);
  }
  Window* w = Lookup(hwnd);
  if (!w || w->is_desktop) return FALSE;
  // The return value is the visibility before the call, not whether the command succeeded.
  const BOOL was_visible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  const bool child = w->parent != nullptr;
  switch (command) {
    case SW_HIDE:
      if (!was_visible) return FALSE;
      Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
      if (!Find(hwnd)) return was_visible;
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return was_visible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      if (!was_visible) {
        Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!Find(hwnd)) return was_visible;
      }
      // Only SW_SHOWMINIMIZED lets the window stay active; the other three commands pass
      // activation on if it was active.
      Minimize(hwnd, command == SW_SHOWMINIMIZED);
      return was_visible;
    case SW_SHOWMAXIMIZED:
      if (!was_visible) {
        Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!Find(hwnd)) return was_visible;
      }
      Maximize(hwnd, true);
      return was_visible;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
    case SW_SHOWDEFAULT:
      // A window that is neither minimised nor maximised has nothing to restore, so these commands
      // fall through to a plain show.
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        if (!was_visible) {
          Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
          if (!Find(hwnd)) return was_visible;
        }
        Restore(hwnd, command != SW_SHOWNOACTIVATE);
        return was_visible;
      }
      [[fallthrough]];
    case SW_SHOW:
    case SW_SHOWNA: {
      if (was_visible) {
        if (!child && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) SetActiveWindow(hwnd);
        return was_visible;
      }
      Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
      if (!Find(hwnd)) return was_visible;
      UINT flags = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
      // Children and the non-activating commands keep their place in the stacking; other windows
      // come to the top and are activated.
      if (child || command == SW_SHOWNA || command == SW_SHOWNOACTIVATE)
        flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags);
      return was_visible;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

BOOL WINAPI IsIconic(HWND hwnd) {
  if (std::uint64_t id = 0; ForeignId(hwnd, &id)) {
    backend::Backend* b = backend::Current();
    return b && b->StateOfForeign(id).iconic ? TRUE : FALSE;
  }
  Window* w = Find(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND hwnd) {
  Window* w = Find(hwnd);
  // A window minimised from the maximised state answers FALSE, because Minimize clears
  // WS_MAXIMIZE.
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
  if (std::uint64_t id = 0; ForeignId(hwnd, &id)) {
    backend::Backend* b = backend::Current();
    return b && b->StateOfForeign(id).visible ? TRUE : FALSE;
  }
  // A window with WS_VISIBLE set still answers FALSE while an ancestor is hidden.
  return IsShown(hwnd) ? TRUE : FALSE;
}
