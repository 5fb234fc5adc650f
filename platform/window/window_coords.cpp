// Window and client rectangles, coordinate mapping, windows from points, window regions,
// and the non-client frame of child windows.
#include "gdi/surface.h"
#include "window/window_state.h"

namespace platform::window {

// Answers where windows are and which one lies under a point. A top-level window's rectangles are
// in screen coordinates, and a child's are in its parent's client coordinates, so conversions add
// up origins along the parent chain and hit tests subtract one origin per level going down.
// Sibling lists run from front to back, which lets a search stop at the first match. Window
// regions narrow the hit tests behind WindowFromPoint, and SetWindowRgn hands them to the native
// window as well. Handles with bit 62 set carry a foreign id instead of naming a window here.
HWND ForeignHandle(std::uint64_t id) {
  return MakeHandle<HWND>((std::uintptr_t{1} << 62) | static_cast<std::uintptr_t>(id));
}

bool ForeignId(HWND hwnd, std::uint64_t* id) {
  const std::uintptr_t value = HandleValue(hwnd);
  // Bit 62 is the mark that ForeignHandle sets: id 5 becomes 0x4000000000000005, and clearing the
  // bit gives 5 back. Ids must stay below that bit to survive the round trip.
  if (!(value & (std::uintptr_t{1} << 62))) return false;
  *id = value & ~(std::uintptr_t{1} << 62);
  return true;
}

// Point in the window's own window coordinates lies in its shape.
bool InsideShape(const Window& w, POINT window_point) {
  // A window without a region, or whose region has no data, counts as its full rectangle. Callers
  // test the rectangle first, since this function does not.
  if (!w.window_region) return true;
  const pixman_region32_t* data = gdi::RegionData(w.window_region);
  return !data || pixman_region32_contains_point(const_cast<pixman_region32_t*>(data),
                                                 window_point.x, window_point.y, nullptr);
}

namespace {

// The deepest visible, enabled child of `parent` under the point (parent client coords).
HWND DeepestChild(HWND parent, POINT point) {
  Window* p = Find(parent);
  if (!p) return parent;
  for (HWND child : p->children) {
    Window* c = Find(child);
    // Hidden and disabled children are passed over, so the point falls through to a sibling
    // further back or, failing that, to the parent.
    if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    if (!RectContains(c->window_rect, point)) continue;
    if (!InsideShape(*c, POINT{point.x - c->window_rect.left, point.y - c->window_rect.top}))
      continue;
    // A hit on the child's frame ends the search, because grandchildren live in its client area.
    // With a window rectangle starting at (10,10) and a client rectangle at (12,12), point (11,30)
    // returns the child, while (20,30) goes on inside it as (8,18).
    if (!RectContains(c->client_rect, point)) return child;
    return DeepestChild(child, POINT{point.x - c->client_rect.left, point.y - c->client_rect.top});
  }
  return parent;
}

}  // namespace

HWND TopLevelAt(POINT screen) {
  for (HWND top : Manager().top_levels) {
    Window* w = Find(top);
    // Unlike the search among children, this one does not skip disabled windows, so a disabled
    // top-level window still hides what lies behind it.
    if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE)) continue;
    if (!RectContains(w->window_rect, screen)) continue;
    if (!InsideShape(*w, POINT{screen.x - w->window_rect.left, screen.y - w->window_rect.top}))
      continue;
    return top;
  }
  return nullptr;
}

HWND DeepestWindowAt(POINT screen) {
  HWND top = TopLevelAt(screen);
  Window* w = Find(top);
  if (!w) return nullptr;
  // A point on the top-level frame belongs to the top-level window itself. DeepestChild expects
  // client coordinates, hence the subtraction below.
  if (!RectContains(w->client_rect, screen)) return top;
  return DeepestChild(top, POINT{screen.x - w->client_rect.left, screen.y - w->client_rect.top});
}

// Border widths of a window: child windows only (top-level frames belong to the desktop).
RECT FrameOf(DWORD style, DWORD ex_style) {
  if (!(style & WS_CHILD)) return RECT{0, 0, 0, 0};
  LONG border = 0;
  if (ex_style & WS_EX_CLIENTEDGE) border += 2;
  if (ex_style & WS_EX_STATICEDGE) border += 1;
  // The two style bits share one pixel, so having both adds 1, not 2. A child with
  // WS_EX_CLIENTEDGE and WS_BORDER gets 2 + 1 = 3 on each side.
  if ((style & WS_BORDER) || (style & WS_DLGFRAME)) border += 1;
  return RECT{border, border, border, border};
}

}  // namespace platform::window

using namespace platform;
using namespace platform::window;

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = Lookup(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, Width(w->client_rect), Height(w->client_rect)};
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = Lookup(hwnd);
  if (!w || !rect) return FALSE;
  // A child's window_rect is relative to its parent, so the origin comes from the walk up the tree
  // and only the size is taken from the rectangle.
  const POINT origin = WindowOriginOnScreen(hwnd);
  *rect =
      RECT{origin.x, origin.y, origin.x + Width(w->window_rect), origin.y + Height(w->window_rect)};
  return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD ex_style) {
  if (!rect) return FALSE;
  // For a style without WS_CHILD the frame is zero and the rectangle comes back unchanged.
  const RECT frame = FrameOf(style, ex_style);
  rect->left -= frame.left;
  rect->top -= frame.top;
  rect->right += frame.right;
  rect->bottom += frame.bottom;
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
  if (!Lookup(hwnd) || !point) return FALSE;
  const POINT origin = ClientOriginOnScreen(hwnd);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
  if (!Lookup(hwnd) || !point) return FALSE;
  const POINT origin = ClientOriginOnScreen(hwnd);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  // Null and the desktop both stand for the screen, whose origin stays (0,0).
  if (from && from != Manager().desktop) {
    if (!Lookup(from)) return 0;
    a = ClientOriginOnScreen(from);
  }
  if (to && to != Manager().desktop) {
    if (!Lookup(to)) return 0;
    b = ClientOriginOnScreen(to);
  }
  // One offset serves the whole array. From a client origin of (100,50) to one of (30,20), dx is
  // 70 and dy is 30, so (5,5) becomes (75,35).
  const LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Two windows with the same origin give a result of 0, just as a bad handle does. Clearing the
  // error lets the caller tell them apart.
  SetLastError(0);
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)),
                  static_cast<WORD>(static_cast<SHORT>(dy)));
}

HWND WINAPI WindowFromPoint(POINT point) {
  return DeepestWindowAt(point);
}

HWND WINAPI ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  Window* p = Lookup(parent);
  if (!p) return nullptr;
  // Top-level windows are not in the desktop's own child list, so they are searched here, with the
  // point taken as a screen position.
  if (p->is_desktop) {
    for (HWND top : Manager().top_levels) {
      Window* w = Find(top);
      if (!w || ((flags & CWP_SKIPINVISIBLE) && !(w->style & WS_VISIBLE))) continue;
      if ((flags & CWP_SKIPDISABLED) && (w->style & WS_DISABLED)) continue;
      if (RectContains(w->window_rect, point)) return top;
    }
    return parent;
  }
  // Outside the client area the answer is null, whereas inside it a point that hits no child gives
  // the parent. The search stays one level deep and tests rectangles, not window regions.
  if (!RectContains(RECT{0, 0, Width(p->client_rect), Height(p->client_rect)}, point))
    return nullptr;
  for (HWND child : p->children) {
    Window* c = Find(child);
    if (!c) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->ex_style & WS_EX_TRANSPARENT)) continue;
    if (RectContains(c->window_rect, point)) return child;
  }
  return parent;
}

HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point) {
  return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

int WINAPI SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  Window* w = Lookup(hwnd);
  if (!w) return 0;
  // The handle is checked before anything changes, so a bad region leaves the present shape in
  // place. A null region is valid and removes the shape.
  if (region && !platform::gdi::RegionData(region)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  HRGN old = w->window_region;
  w->window_region = region;
  // The window owns its region from here on, and FreeWindow deletes it at the end. Setting the
  // same handle again must not delete it, hence the comparison.
  if (old && old != region) DeleteObject(old);
  if (w->native)
    if (platform::backend::Backend* b = platform::backend::Current())
      b->SetShape(w->native, region ? platform::gdi::RegionData(region) : nullptr);
  if (!Manager().dcs.empty()) RefreshOpenDCs(TopLevelOf(hwnd));
  if (redraw && IsShown(hwnd)) {
    InvalidateClient(hwnd, nullptr, true, Children::kAll);
    // A new shape can uncover what lay behind the child, so the parent must repaint there too.
    // window_rect is already in the parent's client coordinates.
    if (w->parent) InvalidateParentArea(hwnd, w->window_rect);
  }
  return 1;
}

int WINAPI GetWindowRgn(HWND hwnd, HRGN region) {
  Window* w = Lookup(hwnd);
  if (!w || !w->window_region || !region) return ERROR;
  const pixman_region32_t* data = platform::gdi::RegionData(w->window_region);
  // The data goes into the caller's region, and the window keeps its own handle.
  if (!data || !platform::gdi::SetRegionData(region, *data)) return ERROR;
  const int count = pixman_region32_n_rects(const_cast<pixman_region32_t*>(data));
  return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}
