// Regions on pixman.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gdi/canvas.h"
#include "gdi/objects.h"

namespace platform::gdi {

// Keeps regions as pixman regions inside objects of the GDI handle table and implements the region
// calls on them. Creation builds the pixman data first, wraps it in a RegionObject and hands
// ownership to the table, which yields the handle. The other calls look the handle up with
// FindRegion and stop with a failure value when it finds nothing. Rectangles given by coordinates
// pass through Ordered, so callers may name the corners in either order. Rounded rectangles and
// ellipses share one row-by-row builder.
const pixman_region32_t* RegionData(HRGN region) {
  RegionObject* object = FindRegion(region);
  return object ? object->data.get() : nullptr;
}

HRGN CreateRegionFromData(const pixman_region32_t& data) {
  auto object = std::make_unique<RegionObject>();
  object->data = gdi::PixRegion(data);
  return static_cast<HRGN>(GdiTables::Get().Add(std::move(object)));
}

BOOL SetRegionData(HRGN region, const pixman_region32_t& data) {
  RegionObject* object = FindRegion(region);
  if (!object) return FALSE;
  object->data = gdi::PixRegion(data);
  return TRUE;
}

namespace {

// Swaps crossed edges before clamping: left 30, right 10 becomes 10 and 30. Later code can then
// rely on left <= right and top <= bottom.
RECT Ordered(int left, int top, int right, int bottom) {
  return ClampRect(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                        std::max(top, bottom)});
}

HRGN NewRegion(gdi::PixRegion data) {
  auto object = std::make_unique<RegionObject>();
  object->data = std::move(data);
  return static_cast<HRGN>(GdiTables::Get().Add(std::move(object)));
}

// A rectangle with elliptic corners (ellipse w × h) as one box per corner row and one for
// the straight middle. Rows deeper than 4096 into a corner are taken as straight, which
// keeps absurd sizes from taking unbounded time.
gdi::PixRegion RoundedRegion(const RECT& r, int ellipse_width, int ellipse_height) {
  // Widened before subtracting, because the distance between two 32-bit edges can exceed the int
  // range.
  long long width = static_cast<long long>(r.right) - r.left;
  long long height = static_cast<long long>(r.bottom) - r.top;
  if (width <= 0 || height <= 0) return gdi::PixRegion();
  int ew = static_cast<int>(std::clamp<long long>(ellipse_width, 0, width));
  int eh = static_cast<int>(std::clamp<long long>(ellipse_height, 0, height));
  // An ellipse less than two pixels wide or high rounds nothing off, so the plain rectangle is
  // enough.
  if (ew < 2 || eh < 2) return gdi::PixRegion(r);
  double rx = ew / 2.0, ry = eh / 2.0;
  int corner_rows = static_cast<int>(std::min<double>(std::ceil(ry), 4096));
  std::vector<pixman_box32_t> boxes;
  // Gives how far a row is pulled in on each side, taking the ellipse at the row's centre. For a
  // 10 × 10 ellipse, row 0 has dy 4.5, t 0.19 and half about 2.18, so the inset is 5 - 2.18,
  // rounded to 3; row 4 has dy 0.5 and inset 0.
  auto inset_of = [&](int row_from_edge) {
    double dy = ry - (row_from_edge + 0.5);
    if (dy <= 0) return 0;
    double t = 1.0 - (dy * dy) / (ry * ry);
    double half = t > 0 ? rx * std::sqrt(t) : 0;
    return static_cast<int>(std::lround(rx - half));
  };
  // Leaves out boxes without height or width, so the middle band simply vanishes when the corner
  // rows fill the whole height.
  auto add_row = [&](int y0, int y1, int inset) {
    if (y1 <= y0 || r.right - inset <= r.left + inset) return;
    boxes.push_back(pixman_box32_t{r.left + inset, y0, r.right - inset, y1});
  };
  // At most half the height per side, so the top and bottom corners never overlap. With an odd
  // height the row left over in the middle gets the full width.
  int top_rows = static_cast<int>(std::min<long long>(corner_rows, height / 2));
  for (int row = 0; row < top_rows; ++row) add_row(r.top + row, r.top + row + 1, inset_of(row));
  add_row(r.top + top_rows, r.bottom - top_rows, 0);
  // Runs backwards so that the boxes stay in order from top to bottom; the bottom rows mirror the
  // insets of the top ones.
  for (int row = top_rows - 1; row >= 0; --row)
    add_row(r.bottom - row - 1, r.bottom - row, inset_of(row));
  gdi::PixRegion result;
  // init_rects overwrites the region without releasing it, so what the constructor set up has to
  // be finished first.
  pixman_region32_fini(result.get());
  pixman_region32_init_rects(result.get(), boxes.data(), static_cast<int>(boxes.size()));
  return result;
}

}  // namespace

gdi::PixRegion RoundRectRegion(const RECT& rect, int ellipse_width, int ellipse_height) {
  return RoundedRegion(rect, ellipse_width, ellipse_height);
}

}  // namespace platform::gdi

using namespace platform::gdi;

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
  return NewRegion(platform::gdi::PixRegion(Ordered(left, top, right, bottom)));
}

HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipse_width,
                               int ellipse_height) {
  return NewRegion(RoundedRegion(Ordered(left, top, right, bottom), ellipse_width, ellipse_height));
}

HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom) {
  RECT r = Ordered(left, top, right, bottom);
  // An ellipse is a rounded rectangle whose corner ellipse is as large as the rectangle itself.
  return NewRegion(RoundedRegion(r, r.right - r.left, r.bottom - r.top));
}

int WINAPI CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
  RegionObject* out = FindRegion(dst);
  RegionObject* a = FindRegion(src1);
  if (!out || !a) return ERROR;
  // RGN_COPY has only one source, so src2 is not looked up and may be null. In the other modes
  // both sources must exist. dst has to be an existing region as well, since its contents are
  // replaced and no handle is made.
  RegionObject* b = mode == RGN_COPY ? a : FindRegion(src2);
  if (!b) return ERROR;
  if (!CombineRegions(out->data, a->data, b->data, mode)) return ERROR;
  return out->data.Complexity();
}

int WINAPI OffsetRgn(HRGN region, int dx, int dy) {
  RegionObject* object = FindRegion(region);
  if (!object) return ERROR;
  object->data.Translate(ClampCoordinate(dx), ClampCoordinate(dy));
  return object->data.Complexity();
}

BOOL WINAPI PtInRegion(HRGN region, int x, int y) {
  RegionObject* object = FindRegion(region);
  if (!object) return FALSE;
  return pixman_region32_contains_point(object->data.mut(), x, y, nullptr) ? TRUE : FALSE;
}

BOOL WINAPI RectInRegion(HRGN region, const RECT* rect) {
  RegionObject* object = FindRegion(region);
  if (!object || !rect) return FALSE;
  RECT r = Ordered(rect->left, rect->top, rect->right, rect->bottom);
  // A rectangle without area can meet no pixel, so it is answered before pixman is asked.
  if (r.left == r.right || r.top == r.bottom) return FALSE;
  pixman_box32_t box{r.left, r.top, r.right, r.bottom};
  // Partial overlap counts as inside too; only PIXMAN_REGION_OUT gives FALSE.
  return pixman_region32_contains_rectangle(object->data.mut(), &box) != PIXMAN_REGION_OUT ? TRUE
                                                                                           : FALSE;
}

int WINAPI GetRgnBox(HRGN region, LPRECT rect) {
  RegionObject* object = FindRegion(region);
  if (!object || !rect) return ERROR;
  *rect = object->data.Bounds();
  return object->data.Complexity();
}

BOOL WINAPI EqualRgn(HRGN a, HRGN b) {
  RegionObject* first = FindRegion(a);
  RegionObject* second = FindRegion(b);
  // ERROR is 0, so an unknown handle reads as FALSE, the same as two regions that differ.
  if (!first || !second) return ERROR;
  return pixman_region32_equal(first->data.mut(), second->data.mut()) ? TRUE : FALSE;
}

BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  RegionObject* object = FindRegion(region);
  if (!object) return FALSE;
  object->data.Set(Ordered(left, top, right, bottom));
  return TRUE;
}
