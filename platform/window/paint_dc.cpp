// Window DCs on the top-level surface: their visible region (clipping by ancestors,
// siblings, children and window shapes), BeginPaint/EndPaint, and presenting what was
// drawn.
#include "gdi/surface.h"
#include "window/message_trace.h"
#include "window/window_state.h"

namespace platform::window {
namespace {

// The shape of a window, in surface coordinates; false when it has none.
bool ShapeOnSurface(const Window& w, Region* shape) {
  // The shape is kept relative to the window's top-left corner: with the window at (30, 40) on the
  // surface, its point (5, 5) lands on (35, 45). On false, *shape is left as it was, so callers
  // must test the result.
  if (!w.window_region) return false;
  const pixman_region32_t* data = gdi::RegionData(w.window_region);
  if (!data) return false;
  shape->Set(*data);
  const POINT origin = WindowOriginOnSurface(w.hwnd);
  shape->Translate(origin.x, origin.y);
  return true;
}

// Only the size comes from window_rect; the position is the window's origin on the surface.
Region WindowRectOnSurface(const Window& w) {
  const POINT origin = WindowOriginOnSurface(w.hwnd);
  return Region(
      RECT{origin.x, origin.y, origin.x + Width(w.window_rect), origin.y + Height(w.window_rect)});
}

Region ClientRectOnSurface(const Window& w) {
  const POINT origin = ClientOriginOnSurface(w.hwnd);
  return Region(
      RECT{origin.x, origin.y, origin.x + Width(w.client_rect), origin.y + Height(w.client_rect)});
}

// Hidden windows and dead handles cover nothing. A shaped window covers only its shape, so what
// lies beneath stays drawable where the shape leaves a gap.
void SubtractVisibleWindows(Region* region, const std::vector<HWND>& windows) {
  for (HWND h : windows) {
    Window* s = Find(h);
    if (!s || !(s->style & WS_VISIBLE)) continue;
    Region cover = WindowRectOnSurface(*s);
    Region shape;
    if (ShapeOnSurface(*s, &shape)) cover.Intersect(shape);
    region->Subtract(cover);
  }
}

POINT DCOrigin(const OpenDC& record) {
  return record.whole_window ? WindowOriginOnSurface(record.hwnd)
                             : ClientOriginOnSurface(record.hwnd);
}

// The limit is stored relative to the DC's origin and a copy is moved into place on each call. The
// record thus stays valid when RefreshOpenDCs asks again after the origin has changed.
Region VisibleOf(const OpenDC& record) {
  Region visible = VisibleRegion(record.hwnd, record.whole_window, record.clip_children);
  if (record.limited) {
    const POINT origin = DCOrigin(record);
    Region limit = record.limit;
    limit.Translate(origin.x, origin.y);
    visible.Intersect(limit);
  }
  return visible;
}

// Fails when the top-level window has no surface. The record is filed under the new DC because
// ReleaseDC needs its visible region for presenting and RefreshOpenDCs updates it.
HDC MakeDC(OpenDC record) {
  Window* t = Find(record.top_level);
  if (!t || !t->surface) return nullptr;
  record.visible = VisibleOf(record);
  // The single start of drawing on a window surface: the server may still be reading it.
  if (backend::Backend* b = backend::Current(); b && t->native) b->BeforeDrawing(t->native);
  HDC dc = gdi::CreateSurfaceDC(t->surface, DCOrigin(record), *record.visible.get());
  if (!dc) return nullptr;
  Manager().dcs[dc] = record;
  return dc;
}

OpenDC RecordFor(HWND hwnd, bool whole_window, bool clip_children) {
  OpenDC record;
  record.hwnd = hwnd;
  record.top_level = TopLevelOf(hwnd);
  record.whole_window = whole_window;
  record.clip_children = clip_children;
  return record;
}

// The first limit starts from a rectangle of the greatest extent, so that an exclusion has
// something to be cut from. Further calls narrow the same region, so limits add up.
void Limit(OpenDC* record, const Region& area, bool exclude) {
  if (!record->limited) {
    record->limited = true;
    record->limit = Region(RECT{-kMaxExtent, -kMaxExtent, kMaxExtent, kMaxExtent});
  }
  if (exclude)
    record->limit.Subtract(area);
  else
    record->limit.Intersect(area);
}

// The whole visible region is queued, not just the pixels drawn, since drawing is not tracked
// here.
void Present(const OpenDC& record) {
  if (!IsShown(record.top_level)) return;
  QueuePresent(record.top_level, record.visible);
}

}  // namespace

// What a DC of the window may touch, in surface coordinates: its client area (or whole
// window), inside every ancestor's client area and shape, without siblings above it when
// WS_CLIPSIBLINGS is set, and without its children when WS_CLIPCHILDREN is set (or asked).
Region VisibleRegion(HWND hwnd, bool whole_window, bool clip_children) {
  Window* w = Find(hwnd);
  if (!w || !IsShown(hwnd) || (w->style & WS_MINIMIZE)) return Region();
  Region visible = whole_window ? WindowRectOnSurface(*w) : ClientRectOnSurface(*w);
  Region shape;
  if (ShapeOnSurface(*w, &shape)) visible.Intersect(shape);
  HWND child = hwnd;
  // Climbs to the top-level window, clipping at each step by the parent's client area, the
  // parent's shape and the siblings in front. child is always the handle of c, needed to find its
  // place among the parent's children.
  for (Window* c = w; c->parent;) {
    Window* p = Find(c->parent);
    if (!p) return Region();
    visible.Intersect(ClientRectOnSurface(*p));
    if (ShapeOnSurface(*p, &shape)) visible.Intersect(shape);
    if (c->style & WS_CLIPSIBLINGS) {
      // The children are listed front to back, so only those before this one cover it: among A, B,
      // C, window B loses the area of A but not of C.
      auto it = std::find(p->children.begin(), p->children.end(), child);
      SubtractVisibleWindows(&visible, std::vector<HWND>(p->children.begin(), it));
    }
    child = c->parent;
    c = p;
  }
  // The climb leaves the top-level handle in child. Clipping to its surface keeps the region
  // within the pixels that exist, even where a window reaches past them.
  Window* top = Find(child);
  if (top && top->surface)
    visible.Intersect(Region(RECT{0, 0, top->surface->width(), top->surface->height()}));
  if (clip_children || (w->style & WS_CLIPCHILDREN)) SubtractVisibleWindows(&visible, w->children);
  return visible;
}

// DCs can stay open while windows change, so their origin and visible region are worked out again.
// Screen DCs have no top-level window and are passed over.
void RefreshOpenDCs(HWND top_level) {
  for (auto& [dc, record] : Manager().dcs) {
    if (!record.top_level || record.top_level != top_level || !Find(record.hwnd)) continue;
    record.visible = VisibleOf(record);
    gdi::SetSurfaceDCVisible(dc, DCOrigin(record), *record.visible.get());
  }
}

}  // namespace platform::window

using namespace platform;
using namespace platform::window;
namespace gdi = platform::gdi;

HDC WINAPI GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  if (!hwnd || hwnd == Manager().desktop) {
    HDC dc = gdi::CreateScreenDC();
    // An empty record marks a screen DC: ReleaseDC sees the null top_level and deletes the DC
    // without presenting anything.
    if (dc) Manager().dcs[dc] = OpenDC{};
    return dc;
  }
  Window* w = Lookup(hwnd);
  if (!w) return nullptr;
  const bool whole = (flags & DCX_WINDOW) != 0;
  OpenDC record = RecordFor(hwnd, whole, (flags & DCX_CLIPCHILDREN) != 0);
  if ((flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) && clip) {
    if (const pixman_region32_t* data = gdi::RegionData(clip)) {
      Region extra;
      extra.Set(*data);
      Limit(&record, extra, (flags & DCX_EXCLUDERGN) != 0);
    }
  }
  if (flags & (DCX_INTERSECTUPDATE | DCX_EXCLUDEUPDATE)) {
    // The update region is in client coordinates, but a whole-window DC starts at the window's
    // corner. With the client area 4 right and 27 down from it, the update's (0, 0) becomes (4,
    // 27).
    Region update = w->update;
    if (whole)
      update.Translate(w->client_rect.left - w->window_rect.left,
                       w->client_rect.top - w->window_rect.top);
    Limit(&record, update, (flags & DCX_EXCLUDEUPDATE) != 0);
  }
  return MakeDC(record);
}

HDC WINAPI GetDC(HWND hwnd) {
  return GetDCEx(hwnd, nullptr, 0);
}

HDC WINAPI GetWindowDC(HWND hwnd) {
  return GetDCEx(hwnd, nullptr, DCX_WINDOW);
}

int WINAPI ReleaseDC(HWND, HDC dc) {
  auto& dcs = Manager().dcs;
  auto it = dcs.find(dc);
  if (it == dcs.end()) return 0;
  // The record is moved out first because erasing the entry destroys it. A second release of the
  // same DC finds no entry and returns 0.
  OpenDC record = std::move(it->second);
  dcs.erase(it);
  if (!record.top_level) return DeleteDC(dc) ? 1 : 0;
  Present(record);
  gdi::DeleteSurfaceDC(dc);
  return 1;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  Window* w = Lookup(hwnd);
  if (!w || !paint) return nullptr;
  *paint = PAINTSTRUCT{};
  if (w->frame_pending) {
    // Cleared before the send, so that a BeginPaint made while WM_NCPAINT is handled does not send
    // it again.
    w->frame_pending = false;
    const RECT frame = FrameOf(w->style, w->ex_style);
    if (frame.left || frame.top) Send(hwnd, WM_NCPAINT, 1, 0);
    // The handler may have destroyed the window, so the old pointer must not be used after the
    // send.
    if ((w = Find(hwnd)) == nullptr) return nullptr;
  }
  // Region and erase flag are saved before DropPaint ends the pending paint. What is invalidated
  // while the caller draws then counts towards a new paint.
  Region update = w->update;
  const bool erase = w->erase_pending;
  DropPaint(*w);
  update.Intersect(Region(RECT{0, 0, Width(w->client_rect), Height(w->client_rect)}));
  OpenDC record = RecordFor(hwnd, false, false);
  Limit(&record, update, false);
  HDC dc = MakeDC(record);
  if (!dc) return nullptr;
  paint->hdc = dc;
  paint->rcPaint = update.Bounds();
  TracePaint(*w, paint->rcPaint);
  paint->fErase = FALSE;
  // The erase message needs the finished DC as its wParam. A handler that returns 0 has not
  // erased, so fErase becomes TRUE and the caller has to fill the background.
  if (erase)
    paint->fErase = Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

// The update was already dropped in BeginPaint, so what remains is releasing the DC, which queues
// its area for presenting.
BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}
