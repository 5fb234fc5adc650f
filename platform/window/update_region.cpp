// Update regions: invalidation and validation, and which window WM_PAINT goes to next.
#include "gdi/surface.h"
#include "window/window_state.h"

namespace platform::window {
namespace {

// Keeps track of which parts of client areas need painting and finds the window to paint next.
// Invalidation adds to a window's update region and hands the overlapping part to its children in
// their own coordinates; validation subtracts on the same way down. A window is due while its
// update region is not empty or internal_paint is set: WindowNeedingPaint finds it for the current
// thread, and PaintNow sends it WM_PAINT at once. BeginPaint ends that state through DropPaint.
Region ClientArea(const Window& w) {
  return Region(RECT{0, 0, Width(w.client_rect), Height(w.client_rect)});
}

// Without an explicit choice the style decides: a parent with WS_CLIPCHILDREN doesn't draw over
// its children, so they need no repaint with it.
bool ReachesChildren(const Window& w, Children children) {
  if (children == Children::kAll) return true;
  if (children == Children::kNone) return false;
  return !(w.style & WS_CLIPCHILDREN);
}

void ValidateClient(HWND hwnd, const Region* area, Children children) {
  Window* w = Find(hwnd);
  if (!w) return;
  Region r = area ? *area : ClientArea(*w);
  w->update.Subtract(r);
  // With nothing left to paint there is no background left to erase.
  if (w->update.empty()) w->erase_pending = false;
  if (!ReachesChildren(*w, children)) return;
  for (HWND child : w->children) {
    Window* c = Find(child);
    if (!c) continue;
    Region part = r;
    // The child's client_rect is in the parent's client coordinates. With the child's client
    // corner at (20,10), the parent's point (30,40) becomes (10,30).
    part.Translate(-c->client_rect.left, -c->client_rect.top);
    ValidateClient(child, &part, children);
  }
}

// Goes depth first and tests a window before its children, so a parent paints before what lies on
// it. A hidden window, or one of another thread, ends the search of its whole branch.
HWND SearchPaint(HWND hwnd, DWORD thread) {
  Window* w = Find(hwnd);
  if (!w || !(w->style & WS_VISIBLE) || w->thread_id != thread) return nullptr;
  if (!w->update.empty() || w->internal_paint) return hwnd;
  for (HWND child : w->children)
    if (HWND found = SearchPaint(child, thread)) return found;
  return nullptr;
}

// Area from a rectangle or a region handle, client coordinates; null for the whole area.
bool AreaFrom(const RECT* rect, HRGN region, Region* area) {
  // A region handle takes precedence over a rectangle.
  if (region) {
    const pixman_region32_t* data = gdi::RegionData(region);
    if (!data) return false;
    area->Set(*data);
    return true;
  }
  if (rect) {
    *area = Region(*rect);
    return true;
  }
  // False also stands for "no area given", so callers that pass a region must check for a bad
  // handle themselves.
  return false;
}

void PaintNow(HWND hwnd, Children children) {
  Window* w = Find(hwnd);
  if (!w || !IsShown(hwnd)) return;
  if (!w->update.empty() || w->internal_paint) {
    Send(hwnd, WM_PAINT, 0, 0);
    if ((w = Find(hwnd)) == nullptr) return;
  }
  if (children == Children::kNone) return;
  // A copy, because paint handlers may create or destroy children during the loop. Handles that
  // have died are skipped by the lookup in the nested call.
  std::vector<HWND> list = w->children;
  for (HWND child : list) PaintNow(child, Children::kAll);
}

// RDW_ALLCHILDREN wins when both flags are set.
Children ChildrenFromFlags(UINT flags) {
  if (flags & RDW_ALLCHILDREN) return Children::kAll;
  if (flags & RDW_NOCHILDREN) return Children::kNone;
  return Children::kByStyle;
}

}  // namespace

void InvalidateClient(HWND hwnd, const Region* area, bool erase, Children children) {
  Window* w = Find(hwnd);
  if (!w || w->destroying) return;
  Region r = ClientArea(*w);
  // Clipping to the client area means that an area wholly outside it leaves the window's state
  // unchanged.
  if (area) r.Intersect(*area);
  if (r.empty()) return;
  w->update.Union(r);
  if (erase) w->erase_pending = true;
  // Invalidating the whole window also asks for its frame, and the next BeginPaint then considers
  // WM_NCPAINT.
  if (!area) w->frame_pending = true;
  if (!ReachesChildren(*w, children)) return;
  for (HWND child : w->children) {
    Window* c = Find(child);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    Region part = r;
    // The test uses the child's whole window, frame included. If only the frame is touched, the
    // clipping in the nested call leaves nothing to add.
    part.Intersect(Region(c->window_rect));
    if (part.empty()) continue;
    part.Translate(-c->client_rect.left, -c->client_rect.top);
    InvalidateClient(child, &part, erase, children);
  }
}

void InvalidateParentArea(HWND hwnd, const RECT& rect_in_parent) {
  Window* w = Find(hwnd);
  if (!w || !w->parent) return;
  Region area(rect_in_parent);
  // The parent is invalidated without its children, because the loop below picks the siblings
  // itself, whatever the parent's clipping style.
  InvalidateClient(w->parent, &area, true, Children::kNone);
  // Siblings that lay under the window show again.
  Window* p = Find(w->parent);
  if (!p) return;
  for (HWND sibling : p->children) {
    Window* s = Find(sibling);
    if (sibling == hwnd || !s || !(s->style & WS_VISIBLE)) continue;
    Region part = area;
    part.Intersect(Region(s->window_rect));
    if (part.empty()) continue;
    part.Translate(-s->client_rect.left, -s->client_rect.top);
    InvalidateClient(sibling, &part, true, Children::kAll);
  }
}

// Leaves frame_pending alone; BeginPaint deals with that flag separately.
void DropPaint(Window& w) {
  w.update.Clear();
  w.erase_pending = false;
  w.internal_paint = false;
}

HWND WindowNeedingPaint(HWND filter) {
  const DWORD thread = GetCurrentThreadId();
  if (filter) return SearchPaint(filter, thread);
  for (HWND top : Manager().top_levels)
    if (HWND found = SearchPaint(top, thread)) return found;
  return nullptr;
}

}  // namespace platform::window

using namespace platform;
using namespace platform::window;

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    // A null window means all top-level windows, with their children whatever their style.
    for (HWND top : Manager().top_levels) InvalidateClient(top, nullptr, erase, Children::kAll);
    return TRUE;
  }
  if (!Lookup(hwnd)) return FALSE;
  if (rect) {
    Region area(*rect);
    InvalidateClient(hwnd, &area, erase, Children::kByStyle);
  } else {
    InvalidateClient(hwnd, nullptr, erase, Children::kByStyle);
  }
  return TRUE;
}

BOOL WINAPI InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  if (!Lookup(hwnd)) return FALSE;
  Region area;
  // A null region means the whole client area, while an unreadable one fails; otherwise a bad
  // handle would invalidate everything.
  if (region && !AreaFrom(nullptr, region, &area)) return FALSE;
  InvalidateClient(hwnd, region ? &area : nullptr, erase, Children::kByStyle);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
  if (!Lookup(hwnd)) return FALSE;
  Region area;
  const bool partial = AreaFrom(rect, nullptr, &area);
  ValidateClient(hwnd, partial ? &area : nullptr, Children::kNone);
  // Only validating the whole window cancels an internal paint request; a partial one leaves it
  // standing.
  if (!partial)
    if (Window* w = Find(hwnd)) DropPaint(*w);
  return TRUE;
}

BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  if (!hwnd) {
    // A copy, because RDW_UPDATENOW can run handlers that open or close top-level windows.
    for (HWND top : std::vector<HWND>(Manager().top_levels))
      RedrawWindow(top, nullptr, nullptr, flags | RDW_ALLCHILDREN);
    return TRUE;
  }
  Window* w = Lookup(hwnd);
  if (!w) return FALSE;
  Region area;
  const bool partial = AreaFrom(rect, region, &area);
  if (region && !partial) return FALSE;
  const Children children = ChildrenFromFlags(flags);
  // The flags are applied in a fixed order: invalidate, validate, withdraw flags, then paint.
  // Painting comes last so that it sees the final state, and because its handlers may destroy the
  // window that w points to.
  if (flags & RDW_INVALIDATE) {
    InvalidateClient(hwnd, partial ? &area : nullptr, (flags & RDW_ERASE) != 0, children);
    if (flags & RDW_FRAME) w->frame_pending = true;
  }
  if (flags & RDW_INTERNALPAINT) w->internal_paint = true;
  if (flags & RDW_VALIDATE) {
    ValidateClient(hwnd, partial ? &area : nullptr, children);
    if (flags & RDW_NOFRAME) w->frame_pending = false;
  }
  if (flags & RDW_NOERASE) w->erase_pending = false;
  if (flags & RDW_NOINTERNALPAINT) w->internal_paint = false;
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) PaintNow(hwnd, children);
  return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  if (!Lookup(hwnd)) return FALSE;
  PaintNow(hwnd, Children::kAll);
  return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  Window* w = Lookup(hwnd);
  if (!w) return FALSE;
  if (erase && w->erase_pending && !w->update.empty()) {
    // The DC is limited to the update region, so the erasing leaves valid pixels alone. The region
    // itself stays, and only the erase flag is cleared, so BeginPaint won't erase the same area
    // again.
    HDC dc = GetDCEx(hwnd, nullptr, DCX_INTERSECTUPDATE);
    if (dc) {
      Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
      ReleaseDC(hwnd, dc);
    }
    if ((w = Find(hwnd)) == nullptr) return FALSE;
    w->erase_pending = false;
  }
  const RECT bounds = w->update.Bounds();
  if (rect) *rect = bounds;
  return RectEmpty(bounds) ? FALSE : TRUE;
}

int WINAPI GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
  Window* w = Lookup(hwnd);
  if (!w || !region) return ERROR;
  RECT ignored;
  // Called for its erasing; the rectangle is not needed. The handler may destroy the window, hence
  // the lookup that follows.
  if (erase) GetUpdateRect(hwnd, &ignored, TRUE);
  if ((w = Find(hwnd)) == nullptr) return ERROR;
  if (!platform::gdi::SetRegionData(region, *w->update.get())) return ERROR;
  const int count = pixman_region32_n_rects(w->update.get());
  // An L-shaped area takes two rectangles and so counts as COMPLEXREGION.
  return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}
