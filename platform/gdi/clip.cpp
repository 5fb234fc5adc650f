// Clipping: the application clip region of a DC, always within its visible region.
#include <algorithm>

#include "gdi/canvas.h"
#include "gdi/objects.h"

namespace platform::gdi {
namespace {

// The device rectangle a DC can reach, for clip operations without a clip region yet.
RECT DeviceExtent(const DeviceContext& dc) {
  // The visible region is in surface coordinates; taking off the origin gives the space in which
  // the clip region is stored.
  RECT r = dc.visible.Bounds();
  return RECT{r.left - dc.origin.x, r.top - dc.origin.y, r.right - dc.origin.x,
              r.bottom - dc.origin.y};
}

int ClipComplexity(const DeviceContext& dc) {
  // Measures the clip that really applies, so the answer can be empty even if the application
  // region isn't.
  return EffectiveClip(dc).Complexity();
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

int WINAPI ExtSelectClipRgn(HDC handle, HRGN region, int mode) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return ERROR;
  if (!region) {
    // A null region means "no clip", which makes sense only for RGN_COPY.
    if (mode != RGN_COPY) return ERROR;
    dc->state.has_clip = false;
    dc->state.clip.Clear();
    return ClipComplexity(*dc);
  }
  RegionObject* source = FindRegion(region);
  if (!source) return ERROR;
  // Without a clip region the other modes combine with everything the DC can reach.
  PixRegion current = dc->state.has_clip ? dc->state.clip : PixRegion(DeviceExtent(*dc));
  PixRegion result;
  if (!CombineRegions(result, mode == RGN_COPY ? source->data : current, source->data, mode))
    return ERROR;
  // Stored only after the combination worked, so a failed call leaves the old clip in place.
  dc->state.clip = result;
  dc->state.has_clip = true;
  return ClipComplexity(*dc);
}

int WINAPI SelectClipRgn(HDC dc, HRGN region) {
  return ExtSelectClipRgn(dc, region, RGN_COPY);
}

namespace {
int ClipWithRect(HDC handle, int left, int top, int right, int bottom, bool exclude) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return ERROR;
  RECT r = ClampRect(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                          std::max(top, bottom)});
  // Only the viewport is added, as the clip is stored without the DC's origin.
  OffsetRect(&r, dc->state.viewport.x, dc->state.viewport.y);
  PixRegion current = dc->state.has_clip ? dc->state.clip : PixRegion(DeviceExtent(*dc));
  // With no clip yet, the rectangle is cut out of the whole device extent.
  if (exclude) {
    PixRegion cut(r);
    pixman_region32_subtract(current.get(), current.get(), cut.get());
  } else {
    current.IntersectRect(r);
  }
  dc->state.clip = current;
  dc->state.has_clip = true;
  return ClipComplexity(*dc);
}
}  // namespace

int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return ClipWithRect(dc, left, top, right, bottom, false);
}

int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  return ClipWithRect(dc, left, top, right, bottom, true);
}

int WINAPI GetClipBox(HDC handle, LPRECT rect) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || !rect) return ERROR;
  PixRegion clip = EffectiveClip(*dc);
  RECT box = clip.Bounds();
  // Undoes Canvas::SurfaceX and SurfaceY: with origin 100 and viewport 5, surface column 120 is
  // logical 15. An empty box is not shifted.
  if (!clip.empty())
    OffsetRect(&box, -dc->origin.x - dc->state.viewport.x, -dc->origin.y - dc->state.viewport.y);
  *rect = box;
  return clip.Complexity();
}

int WINAPI GetClipRgn(HDC handle, HRGN region) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return -1;
  // No clip region is answered before the region is looked at: GetClipRgn(dc, NULL) is 0.
  if (!dc->state.has_clip) return 0;
  RegionObject* target = FindRegion(region);
  if (!target) return -1;
  // An empty clip region still counts as one and returns 1. The copy is relative to the DC's
  // origin, without the viewport taken off.
  target->data = dc->state.clip;
  return 1;
}

BOOL WINAPI PtVisible(HDC handle, int x, int y) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return FALSE;
  Canvas canvas(*dc);
  // The canvas clip is in surface coordinates, so the logical point is converted first.
  return canvas.Contains(canvas.SurfaceX(x), canvas.SurfaceY(y)) ? TRUE : FALSE;
}
