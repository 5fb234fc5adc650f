// Drawing on a DC's target: coordinate mapping and clipped pixel writes.
#pragma once

#include <algorithm>
#include <cstdint>

#include "gdi/objects.h"

namespace platform::gdi {

// Coordinates are held to Win32's 27-bit range, so that sums of a few of them never
// overflow; anything beyond lies far outside every surface anyway.
constexpr int kCoordinateLimit = 1 << 27;
inline int ClampCoordinate(long long value) {
  return static_cast<int>(std::clamp<long long>(value, -kCoordinateLimit, kCoordinateLimit));
}
inline RECT ClampRect(const RECT& r) {
  return RECT{ClampCoordinate(r.left), ClampCoordinate(r.top), ClampCoordinate(r.right),
              ClampCoordinate(r.bottom)};
}

// The surface pixels a DC may touch now: its visible region intersected with the
// application clip region. Surface coordinates.
PixRegion EffectiveClip(const DeviceContext& dc);

class Canvas {
 public:
  explicit Canvas(DeviceContext& dc);
  Canvas(DeviceContext& dc, const PixRegion& clip);  // a narrower clip (surface coords)

  DeviceContext& dc() { return dc_; }
  Surface& surface() { return *dc_.surface; }
  const PixRegion& clip() const { return clip_; }
  void set_clip(const PixRegion& clip) { clip_ = clip; }

  // Logical point → surface point.
  int SurfaceX(long long x) const {
    return ClampCoordinate(x + dc_.state.viewport.x + dc_.origin.x);
  }
  int SurfaceY(long long y) const {
    return ClampCoordinate(y + dc_.state.viewport.y + dc_.origin.y);
  }
  RECT ToSurface(const RECT& logical) const;

  // A colour as it lands on this target (monochrome targets take black or white).
  std::uint32_t Pixel(COLORREF color) const;

  // Calls fn(row pointer at x0, x0, x1, y) for every clipped piece of the surface rectangle.
  template <class Fn>
  void ForEachSpan(const RECT& rect, Fn&& fn) {
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(clip_.mut(), &count);
    for (int i = 0; i < count; ++i) {
      int x0 = std::max<int>(rect.left, boxes[i].x1), x1 = std::min<int>(rect.right, boxes[i].x2);
      int y0 = std::max<int>(rect.top, boxes[i].y1), y1 = std::min<int>(rect.bottom, boxes[i].y2);
      if (x0 >= x1 || y0 >= y1) continue;
      for (int y = y0; y < y1; ++y) fn(dc_.surface->row(y) + x0, x0, x1, y);
    }
  }

  void Fill(const RECT& surface_rect, std::uint32_t pixel);
  void FillSpan(int y, int x0, int x1, std::uint32_t pixel) { Fill(RECT{x0, y, x1, y + 1}, pixel); }
  bool Contains(int x, int y) const;
  void Plot(int x, int y, std::uint32_t pixel) {
    if (Contains(x, y)) dc_.surface->row(y)[x] = pixel;
  }
  // Blends `pixel` with coverage 0..255 over the surface pixel (text and antialiased shapes).
  void Blend(int x, int y, std::uint32_t pixel, unsigned coverage);

 private:
  DeviceContext& dc_;
  PixRegion clip_;
};

}  // namespace platform::gdi
