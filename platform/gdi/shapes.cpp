// Lines, rectangles, rounded rectangles, ellipses and filled rectangles and regions.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "gdi/canvas.h"
#include "gdi/line_steps.h"
#include "gdi/objects.h"

namespace platform::gdi {

PixRegion RoundRectRegion(const RECT& rect, int ellipse_width, int ellipse_height);

namespace {

// On/off run lengths of the styled one-pixel pens.
struct DashPattern {
  int runs[6];
  int count;
};
// Null stands for a solid stroke, so PS_SOLID, PS_INSIDEFRAME and unknown styles all draw without
// gaps. The tables are static because StrokeLine keeps the returned pointer.
const DashPattern* PatternFor(UINT style) {
  static const DashPattern kDash{{18, 6}, 2};
  static const DashPattern kDot{{3, 3}, 2};
  static const DashPattern kDashDot{{9, 6, 3, 6}, 4};
  static const DashPattern kDashDotDot{{9, 3, 3, 3, 3, 3}, 6};
  switch (style) {
    case PS_DASH:
      return &kDash;
    case PS_DOT:
      return &kDot;
    case PS_DASHDOT:
      return &kDashDot;
    case PS_DASHDOTDOT:
      return &kDashDotDot;
    default:
      return nullptr;
  }
}

// Resolves a brush handle to one colour, trying real brush objects before system colour indices.
// False means either a null brush or an unknown handle; callers that must tell them apart call
// FindBrush again.
bool BrushColor(DeviceContext& dc, HBRUSH handle, COLORREF& color) {
  BrushObject* brush = FindBrush(handle);
  if (!brush) {
    // FillRect and friends accept a system colour index + 1.
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    // For example, COLOR_WINDOW + 1 is 6, which becomes GetSysColor(5). The added one keeps index
    // 0 distinct from a null handle.
    if (value >= 1 && value <= COLOR_MENUBAR + 1) {
      color = GetSysColor(static_cast<int>(value - 1));
      return true;
    }
    return false;
  }
  if (brush->log.lbStyle == BS_NULL) return false;
  color = brush->dc_brush ? dc.state.dc_brush_color : brush->log.lbColor;
  return true;
}

// Draws a pen stroke from (x0, y0) to (x1, y1), surface coordinates, last point excluded.
// Only the stretch whose pixels can land inside the clip's bounds is walked, so that a
// stroke costs what it shows however far the line runs; dashes keep the phase they have
// when walked from the start.
void StrokeLine(Canvas& canvas, const LOGPEN& pen, int x0, int y0, int x1, int y1) {
  DeviceContext& dc = canvas.dc();
  std::uint32_t ink = canvas.Pixel(pen.lopnColor);
  std::uint32_t gap = canvas.Pixel(dc.state.bk_color);
  bool fill_gaps = dc.state.bk_mode == OPAQUE;
  // A pen of width 0 still draws one pixel.
  int width = std::clamp<int>(pen.lopnWidth.x, 1, 4096);
  // Wide pens draw solid whatever their style (Win32's cosmetic pens only dash at width 1).
  const DashPattern* pattern = width == 1 ? PatternFor(pen.lopnStyle) : nullptr;
  // Even widths cannot be centred, so the extra pixel falls right and below: width 4 gives half 1
  // and covers x - 1 to x + 2.
  int half = (width - 1) / 2;
  if (canvas.clip().empty()) return;
  // A point draws the square from (x - half, y - half), `width` on a side.
  const RECT bounds = canvas.clip().Bounds();
  // Widens the clip bounds to the pen positions whose square can touch them. With width 5, half is
  // 2, so a clip starting at 10 admits x = 8, whose square covers 6 to 10. Right and bottom stay
  // exclusive.
  const RECT reach{bounds.left + half - width + 1, bounds.top + half - width + 1,
                   bounds.right + half, bounds.bottom + half};
  const LineSteps line(POINT{x0, y0}, POINT{x1, y1});
  const std::optional<LineSteps::Range> visible = line.StepsWithin(reach);
  if (!visible) return;
  int run = 0, run_left = 0;
  if (pattern) {
    int period = 0;
    for (int i = 0; i < pattern->count; ++i) period += pattern->runs[i];
    // Finds the run that the first visible step falls in. For the 9, 6, 3, 6 pattern and step 40,
    // 40 % 24 is 16; taking off 9 and 6 leaves 1, so the walk starts in run 2 with two pixels
    // left.
    int into = static_cast<int>(visible->first % period);
    while (into >= pattern->runs[run]) into -= pattern->runs[run++];
    run_left = pattern->runs[run] - into;
  }
  line.Walk(visible->first, visible->last, [&](int x, int y) {
    // Even runs are ink and odd runs are gaps. Every pattern has an even count, so this still
    // holds when run wraps to 0.
    bool on = !pattern || (run % 2) == 0;
    if (width == 1) {
      if (on)
        canvas.Plot(x, y, ink);
      else if (fill_gaps)
        canvas.Plot(x, y, gap);
    } else {
      canvas.Fill(RECT{x - half, y - half, x - half + width, y - half + width}, ink);
    }
    if (pattern && --run_left == 0) {
      run = (run + 1) % pattern->count;
      run_left = pattern->runs[run];
    }
  });
}

// Falls back to the stock black pen when the selected handle no longer resolves, because callers
// use the result without a null check.
PenObject* CurrentPen(DeviceContext& dc) {
  PenObject* pen = FindPen(dc.state.pen);
  return pen ? pen : FindPen(GdiTables::Get().Stock(BLACK_PEN));
}

void FillRegion(Canvas& canvas, const PixRegion& region, std::uint32_t pixel) {
  int count = 0;
  // The boxes belong to the region, so they are not freed here and the region must outlive the
  // loop. Their right and bottom edges are exclusive, like those of a RECT.
  const pixman_box32_t* boxes = pixman_region32_rectangles(region.mut(), &count);
  for (int i = 0; i < count; ++i)
    canvas.Fill(RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2}, pixel);
}

// Rectangle, RoundRect and Ellipse: the interior with the brush, the outline with the pen
// drawn inside the rectangle. Without a pen the shape is one pixel smaller on the right and
// bottom, as on Win32.
BOOL DrawShape(HDC handle, int left, int top, int right, int bottom, int ew, int eh, bool rounded) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return FALSE;
  Canvas canvas(*dc);
  // Corners may come in any order; sorting them turns (50, 40)-(10, 20) into 10, 20, 50, 40 before
  // conversion.
  RECT r = canvas.ToSurface(RECT{std::min(left, right), std::min(top, bottom),
                                 std::max(left, right), std::max(top, bottom)});
  ew = ClampCoordinate(ew);
  eh = ClampCoordinate(eh);
  PenObject* pen = CurrentPen(*dc);
  bool has_pen = pen->log.lopnStyle != PS_NULL;
  if (!has_pen) {
    r.right -= 1;
    r.bottom -= 1;
  }
  // Tested after the shrink above, so a shape one pixel wide draws nothing without a pen and still
  // reports success.
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  PixRegion outer = rounded ? RoundRectRegion(r, ew, eh) : PixRegion(r);
  int pen_width = has_pen ? std::clamp<int>(pen->log.lopnWidth.x, 1, kCoordinateLimit) : 0;
  RECT inner_rect{r.left + pen_width, r.top + pen_width, r.right - pen_width, r.bottom - pen_width};
  PixRegion inner;
  // The corner ellipse loses the pen width on both sides, as the rectangle does: ew 20 with pen 3
  // becomes 14. If the pen uses up the rectangle, as width 5 does on a 10-pixel side, inner stays
  // empty and the whole shape takes the pen colour.
  if (inner_rect.right > inner_rect.left && inner_rect.bottom > inner_rect.top)
    inner = rounded ? RoundRectRegion(inner_rect, ew - 2 * pen_width, eh - 2 * pen_width)
                    : PixRegion(inner_rect);
  COLORREF fill = 0;
  // With a pen, only the inner region gets the brush, so the gaps of a dashed outline in
  // transparent mode show what was there before. A null brush skips just this step.
  if (BrushColor(*dc, static_cast<HBRUSH>(dc->state.brush), fill))
    FillRegion(canvas, has_pen ? inner : outer, canvas.Pixel(fill));
  if (!has_pen) return TRUE;
  // Only a one-pixel styled pen on a plain rectangle is stroked. Rounded shapes get a solid ring
  // whatever the pen style.
  if (pen->log.lopnStyle == PS_SOLID || pen->log.lopnStyle == PS_INSIDEFRAME || pen_width > 1 ||
      rounded) {
    PixRegion ring;
    pixman_region32_subtract(ring.get(), outer.mut(), inner.mut());
    FillRegion(canvas, ring, canvas.Pixel(pen->log.lopnColor));
  } else {
    // Styled one-pixel outline, clockwise from the top-left corner.
    StrokeLine(canvas, pen->log, r.left, r.top, r.right - 1, r.top);
    StrokeLine(canvas, pen->log, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    StrokeLine(canvas, pen->log, r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
    StrokeLine(canvas, pen->log, r.left, r.bottom - 1, r.left, r.top);
  }
  return TRUE;
}

}  // namespace

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL WINAPI MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.position;
  // Kept in logical coordinates; LineTo converts it to surface coordinates only when drawing.
  dc->state.position = POINT{x, y};
  return TRUE;
}

BOOL WINAPI LineTo(HDC handle, int x, int y) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return FALSE;
  PenObject* pen = CurrentPen(*dc);
  POINT from = dc->state.position;
  // Moved before the pen test, so a PS_NULL pen still advances the position for the next LineTo.
  dc->state.position = POINT{x, y};
  if (pen->log.lopnStyle == PS_NULL) return TRUE;
  Canvas canvas(*dc);
  StrokeLine(canvas, pen->log, canvas.SurfaceX(from.x), canvas.SurfaceY(from.y), canvas.SurfaceX(x),
             canvas.SurfaceY(y));
  return TRUE;
}

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
  return DrawShape(dc, left, top, right, bottom, 0, 0, false);
}

BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int ew, int eh) {
  return DrawShape(dc, left, top, right, bottom, ew, eh, true);
}

// An ellipse is a rounded rectangle whose corner ellipse is as large as its box. The sizes are
// taken in 64 bits because right - left can overflow an int, and as absolute values because the
// corners may be swapped.
BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom) {
  long long width = std::llabs(static_cast<long long>(right) - left);
  long long height = std::llabs(static_cast<long long>(bottom) - top);
  return DrawShape(dc, left, top, right, bottom, ClampCoordinate(width), ClampCoordinate(height),
                   true);
}

int WINAPI FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || !rect) return FALSE;
  COLORREF color = 0;
  // A null brush succeeds without painting, while a handle that is neither a brush nor a colour
  // index fails.
  if (!BrushColor(*dc, brush, color)) return FindBrush(brush) ? TRUE : FALSE;
  Canvas canvas(*dc);
  canvas.Fill(canvas.ToSurface(*rect), canvas.Pixel(color));
  return TRUE;
}

int WINAPI FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || !rect) return FALSE;
  COLORREF color = 0;
  if (!BrushColor(*dc, brush, color)) return FindBrush(brush) ? TRUE : FALSE;
  if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
  Canvas canvas(*dc);
  RECT r = canvas.ToSurface(*rect);
  std::uint32_t pixel = canvas.Pixel(color);
  // Four strips, each one pixel thick and inside the rectangle. On a rectangle one pixel wide the
  // left and right strips fall on the same column.
  canvas.Fill(RECT{r.left, r.top, r.right, r.top + 1}, pixel);
  canvas.Fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, pixel);
  canvas.Fill(RECT{r.left, r.top, r.left + 1, r.bottom}, pixel);
  canvas.Fill(RECT{r.right - 1, r.top, r.right, r.bottom}, pixel);
  return TRUE;
}

BOOL WINAPI InvertRect(HDC handle, const RECT* rect) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || !rect) return FALSE;
  Canvas canvas(*dc);
  canvas.ForEachSpan(canvas.ToSurface(*rect), [](std::uint32_t* row, int x0, int x1, int) {
    // Flips the three colour bytes and keeps the top one: 0xFF102030 becomes 0xFFEFDFCF. Inverting
    // the same pixels again restores them.
    for (int i = 0; i < x1 - x0; ++i) row[i] ^= 0x00FFFFFFu;
  });
  return TRUE;
}

BOOL WINAPI FillRgn(HDC handle, HRGN region, HBRUSH brush) {
  DeviceContext* dc = FindDC(handle);
  RegionObject* object = FindRegion(region);
  if (!dc || !object) return FALSE;
  COLORREF color = 0;
  if (!BrushColor(*dc, brush, color)) return FindBrush(brush) ? TRUE : FALSE;
  Canvas canvas(*dc);
  PixRegion shape = object->data;
  // Region coordinates are logical, so the shape is shifted by the place where logical (0, 0) lies
  // on the surface.
  shape.Translate(canvas.SurfaceX(0), canvas.SurfaceY(0));
  FillRegion(canvas, shape, canvas.Pixel(color));
  return TRUE;
}
