/*
 * Builds, measures and combines pixel regions by handing rectangles and set operations to pixman.
 * A rectangle without positive width and height is treated as empty before it reaches pixman.
 * Combining works in a temporary and assigns last, so the output may be one of the inputs and a
 * rejected mode leaves it unchanged.
 */
#include "gdi/pix_region.h"

#include <algorithm>

#include <win32/gdi.h>

namespace platform::gdi {

namespace {
// Expects a region that holds no live data. The test keeps a reversed rectangle from the unsigned
// casts, where a width of -5 would become 4294967291.
void InitRect(pixman_region32_t* region, const RECT& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    pixman_region32_init(region);
    return;
  }
  pixman_region32_init_rect(region, rect.left, rect.top,
                            static_cast<unsigned>(rect.right - rect.left),
                            static_cast<unsigned>(rect.bottom - rect.top));
}
}  // namespace

PixRegion::PixRegion(const RECT& rect) {
  InitRect(&region_, rect);
}

RECT PixRegion::Bounds() const {
  if (empty()) return RECT{0, 0, 0, 0};
  const pixman_box32_t* box = pixman_region32_extents(mut());
  return RECT{box->x1, box->y1, box->x2, box->y2};
}

int PixRegion::Complexity() const {
  int count = pixman_region32_n_rects(mut());
  if (count == 0) return NULLREGION;
  // An L shape needs two rectangles and so counts as complex.
  return count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void PixRegion::IntersectRect(const RECT& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    Clear();
    return;
  }
  pixman_region32_intersect_rect(&region_, &region_, rect.left, rect.top,
                                 static_cast<unsigned>(rect.right - rect.left),
                                 static_cast<unsigned>(rect.bottom - rect.top));
}

void PixRegion::Set(const RECT& rect) {
  // Releases any heap rectangles first, since InitRect overwrites the structure without freeing
  // them.
  pixman_region32_fini(&region_);
  InitRect(&region_, rect);
}

bool CombineRegions(PixRegion& out, const PixRegion& a, const PixRegion& b, int mode) {
  PixRegion result;
  switch (mode) {
    case RGN_COPY:
      result = a;
      break;
    case RGN_AND:
      pixman_region32_intersect(result.get(), a.mut(), b.mut());
      break;
    case RGN_OR:
      pixman_region32_union(result.get(), a.mut(), b.mut());
      break;
    case RGN_DIFF:
      pixman_region32_subtract(result.get(), a.mut(), b.mut());
      break;
    case RGN_XOR: {
      PixRegion a_only, b_only;
      pixman_region32_subtract(a_only.get(), a.mut(), b.mut());
      pixman_region32_subtract(b_only.get(), b.mut(), a.mut());
      pixman_region32_union(result.get(), a_only.get(), b_only.get());
      break;
    }
    default:
      return false;
  }
  out = result;
  return true;
}

// Moves just the right or bottom edge: {10, 0, 4, 5} becomes {10, 0, 10, 5}.
RECT NormalizedEmptyRect(const RECT& rect) {
  RECT r = rect;
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

}  // namespace platform::gdi
