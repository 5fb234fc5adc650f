// GradientFill: rectangles with a horizontal or vertical colour ramp, and triangles.
#include <algorithm>
#include <cmath>

#include "gdi/canvas.h"
#include "gdi/objects.h"

namespace platform::gdi {
namespace {

// One 8-bit channel at step i of n from a to b (16-bit vertex channels).
unsigned Ramp(COLOR16 a, COLOR16 b, long long i, long long n) {
  // The difference is taken in signed 64 bits, so falling ramps work too. From 0 to 0xFF00 at step
  // 1 of 4 the value is 16320, giving 63; in the other direction it is 48960, giving 191. n must
  // not be 0.
  long long value = a + (static_cast<long long>(b) - a) * i / n;
  return static_cast<unsigned>(value >> 8) & 0xFF;
}

// The result is always opaque: the Alpha members of the vertices are not read.
std::uint32_t RampPixel(const TRIVERTEX& a, const TRIVERTEX& b, long long i, long long n) {
  return 0xFF000000u | (Ramp(a.Red, b.Red, i, n) << 16) | (Ramp(a.Green, b.Green, i, n) << 8) |
         Ramp(a.Blue, b.Blue, i, n);
}

// Takes the vertices by value because it clamps and may swap them; the caller's array stays
// unchanged and may be used by several mesh entries.
void FillGradientRect(Canvas& canvas, TRIVERTEX a, TRIVERTEX b, bool vertical) {
  a.x = ClampCoordinate(a.x), a.y = ClampCoordinate(a.y);
  b.x = ClampCoordinate(b.x), b.y = ClampCoordinate(b.y);
  // The first vertex's colour belongs to the smaller coordinate along the ramp.
  if (vertical ? a.y > b.y : a.x > b.x) std::swap(a, b);
  // The swap orders the vertices along the ramp only, so the other axis may still run backwards
  // and needs its own min and max.
  RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  RECT surface = canvas.ToSurface(r);
  bool mono = canvas.dc().monochrome;
  // The number of pixels along the ramp. Steps run from 0 to n - 1, so the second vertex's exact
  // colour is never reached.
  long long n = vertical ? r.bottom - r.top : r.right - r.left;
  // Leaves before Ramp would divide by zero.
  if (n <= 0) return;
  canvas.ForEachSpan(surface, [&](std::uint32_t* row, int x0, int x1, int y) {
    if (vertical) {
      // Counted from the rectangle's edge and not from the span's, so that clipping hides part of
      // the ramp without shifting its colours. A vertical ramp needs just one colour per row.
      std::uint32_t pixel = RampPixel(a, b, y - surface.top, n);
      if (mono) pixel = MonochromePixel(pixel);
      std::fill(row, row + (x1 - x0), pixel);
      return;
    }
    for (int x = x0; x < x1; ++x) {
      std::uint32_t pixel = RampPixel(a, b, x - surface.left, n);
      row[x - x0] = mono ? MonochromePixel(pixel) : pixel;
    }
  });
}

void FillGradientTriangle(Canvas& canvas, const TRIVERTEX& a, const TRIVERTEX& b,
                          const TRIVERTEX& c) {
  double x0 = canvas.SurfaceX(a.x), y0 = canvas.SurfaceY(a.y);
  double x1 = canvas.SurfaceX(b.x), y1 = canvas.SurfaceY(b.y);
  double x2 = canvas.SurfaceX(c.x), y2 = canvas.SurfaceY(c.y);
  // Twice the signed area. For (0,0), (4,0), (0,4) it is 16, and with the last two vertices
  // exchanged it is -16. The sign cancels in the weights below, so either winding order fills.
  double area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
  // Vertices on one line enclose nothing, and the weights would divide by zero.
  if (area == 0) return;
  RECT box{static_cast<LONG>(std::floor(std::min({x0, x1, x2}))),
           static_cast<LONG>(std::floor(std::min({y0, y1, y2}))),
           static_cast<LONG>(std::ceil(std::max({x0, x1, x2}))),
           static_cast<LONG>(std::ceil(std::max({y0, y1, y2})))};
  // Blends one channel by the three weights. The clamp absorbs floating-point rounding at the ends
  // of the range before the high byte is taken.
  auto channel = [](double w0, double w1, double w2, COLOR16 p, COLOR16 q, COLOR16 r) {
    double value = w0 * p + w1 * q + w2 * r;
    return static_cast<unsigned>(std::clamp(value, 0.0, 65535.0)) >> 8;
  };
  canvas.ForEachSpan(box, [&](std::uint32_t* row, int xa, int xb, int y) {
    double py = y + 0.5;
    for (int x = xa; x < xb; ++x) {
      double px = x + 0.5;
      // Weights of the second and third vertex at the pixel's centre; the first gets the rest, so
      // the three add up to 1. In the triangle (0,0), (4,0), (0,4), pixel (1,1) has its centre at
      // 1.5, 1.5 and gets w1 = 6/16, w2 = 6/16 and w0 = 0.25.
      double w1 = ((px - x0) * (y2 - y0) - (x2 - x0) * (py - y0)) / area;
      double w2 = ((x1 - x0) * (py - y0) - (px - x0) * (y1 - y0)) / area;
      double w0 = 1 - w1 - w2;
      // A negative weight means the centre lies outside the edge opposite that vertex. Zero counts
      // as inside, so a centre on an edge shared by two triangles is painted by both and the later
      // one wins.
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      row[x - xa] = 0xFF000000u | (channel(w0, w1, w2, a.Red, b.Red, c.Red) << 16) |
                    (channel(w0, w1, w2, a.Green, b.Green, c.Green) << 8) |
                    channel(w0, w1, w2, a.Blue, b.Blue, c.Blue);
    }
  });
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

// Colours ramp from the first vertex (its own colour on the first row or column) towards
// the second, which lies just past the filled area, as on Win32. Pixels are written opaque.
BOOL WINAPI GradientFill(HDC handle, PTRIVERTEX vertices, ULONG vertex_count, PVOID mesh,
                         ULONG mesh_count, ULONG mode) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || !vertices || !mesh) return FALSE;
  Canvas canvas(*dc);
  if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
    auto* rects = static_cast<GRADIENT_RECT*>(mesh);
    // All indices are checked before anything is drawn, so a mesh with one bad entry fails without
    // leaving a partial picture.
    for (ULONG i = 0; i < mesh_count; ++i)
      if (rects[i].UpperLeft >= vertex_count || rects[i].LowerRight >= vertex_count) return FALSE;
    for (ULONG i = 0; i < mesh_count; ++i)
      FillGradientRect(canvas, vertices[rects[i].UpperLeft], vertices[rects[i].LowerRight],
                       mode == GRADIENT_FILL_RECT_V);
    return TRUE;
  }
  if (mode == GRADIENT_FILL_TRIANGLE) {
    auto* triangles = static_cast<GRADIENT_TRIANGLE*>(mesh);
    // The same check-then-draw order as for rectangles, here with three indices for each entry.
    for (ULONG i = 0; i < mesh_count; ++i) {
      const GRADIENT_TRIANGLE& t = triangles[i];
      if (t.Vertex1 >= vertex_count || t.Vertex2 >= vertex_count || t.Vertex3 >= vertex_count)
        return FALSE;
    }
    for (ULONG i = 0; i < mesh_count; ++i)
      FillGradientTriangle(canvas, vertices[triangles[i].Vertex1], vertices[triangles[i].Vertex2],
                           vertices[triangles[i].Vertex3]);
    return TRUE;
  }
  return FALSE;
}
