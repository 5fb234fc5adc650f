/*
 * Works out which surface pixels a DC may touch and keeps drawing inside them. A Canvas computes
 * its clip once, on construction, so later changes to the DC's clipping don't reach it. Fill goes
 * through clipped spans, while Blend tests one point at a time.
 */
#include "gdi/canvas.h"

#include <algorithm>

#include <pixman.h>

#include "gdi/pixel_math.h"

namespace platform::gdi {

PixRegion EffectiveClip(const DeviceContext& dc) {
  PixRegion clip = dc.visible;
  RECT bounds{0, 0, dc.surface->width(), dc.surface->height()};
  clip.IntersectRect(bounds);
  if (dc.state.has_clip) {
    PixRegion app = dc.state.clip;
    // The application clip is stored relative to the DC's origin; a copy is moved, so the stored
    // one stays as it is.
    app.Translate(dc.origin.x, dc.origin.y);
    clip.Intersect(app);
  }
  return clip;
}

Canvas::Canvas(DeviceContext& dc) : dc_(dc), clip_(EffectiveClip(dc)) {}

Canvas::Canvas(DeviceContext& dc, const PixRegion& clip) : dc_(dc), clip_(EffectiveClip(dc)) {
  clip_.Intersect(clip);
}

RECT Canvas::ToSurface(const RECT& r) const {
  return RECT{SurfaceX(r.left), SurfaceY(r.top), SurfaceX(r.right), SurfaceY(r.bottom)};
}

std::uint32_t Canvas::Pixel(COLORREF color) const {
  std::uint32_t pixel = PixelFromColor(color);
  return dc_.monochrome ? MonochromePixel(pixel) : pixel;
}

void Canvas::Fill(const RECT& rect, std::uint32_t pixel) {
  // Long spans go to pixman's vector fill; it pays off from a few dozen pixels on.
  constexpr int kVectorFillPixels = 32;
  ForEachSpan(rect, [pixel](std::uint32_t* row, int x0, int x1, int) {
    const int width = x1 - x0;
    // pixman_fill returns false when it can't do the fill, and std::fill then takes over.
    if (width < kVectorFillPixels || !pixman_fill(row, width, 32, 0, 0, width, 1, pixel))
      std::fill(row, row + width, pixel);
  });
}

bool Canvas::Contains(int x, int y) const {
  return pixman_region32_contains_point(clip_.mut(), x, y, nullptr) != 0;
}

void Canvas::Blend(int x, int y, std::uint32_t pixel, unsigned coverage) {
  if (coverage == 0 || !Contains(x, y)) return;
  std::uint32_t& dst = dc_.surface->row(y)[x];
  if (coverage >= 255) {
    dst = pixel;
    return;
  }
  std::uint32_t out = MixPixels(pixel, dst, coverage, true);
  dst = dc_.monochrome ? MonochromePixel(out) : out;
}

}  // namespace platform::gdi
