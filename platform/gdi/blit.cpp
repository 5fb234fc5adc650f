// Blits: BitBlt, StretchBlt, PatBlt with ternary raster operations, TransparentBlt and
// AlphaBlend. Stretching is nearest neighbour in every stretch mode.
#include <algorithm>
#include <vector>

#include "gdi/canvas.h"
#include "gdi/objects.h"
#include "gdi/pixel_math.h"
#include "gdi/scaled_text.h"

namespace platform::gdi {

namespace {

// The result of ternary raster operation `code` (bits 16..23 of the ROP) on every bit.
std::uint32_t Rop3(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  // Shortcuts for the common codes. Each gives exactly what the loop below would give.
  switch (code) {
    case 0xCC:
      return s;
    case 0x88:
      return s & d;
    case 0xEE:
      return s | d;
    case 0x66:
      return s ^ d;
    case 0xF0:
      return p;
    case 0x00:
      return 0;
    case 0xFF:
      return ~0u;
    case 0x55:
      return ~d;
    default:
      break;
  }
  // Bit number 4*P + 2*S + D of `code` holds the answer for that combination of input bits. Every
  // set bit adds the positions where the three inputs match its index. For code 0x5A bits 1, 3, 4
  // and 6 are set, and their terms join to p ^ d.
  std::uint32_t result = 0;
  for (unsigned index = 0; index < 8; ++index) {
    if (!((code >> index) & 1)) continue;
    result |= ((index & 4) ? p : ~p) & ((index & 2) ? s : ~s) & ((index & 1) ? d : ~d);
  }
  return result;
}

// The answers for S = 1 sit two bits above those for S = 0, which the mask 0x33 picks out. If both
// sets are equal, the source has no influence. 0xCC gives 0x33 against 0x00, so it needs a source;
// 0xF0 gives 0x30 on both sides, so it doesn't.
bool UsesSource(unsigned code) {
  return ((code >> 2) & 0x33) != (code & 0x33);
}
// The same test for the pattern: the high nibble holds the answers for P = 1, the low one those
// for P = 0. 0xCC has equal nibbles and ignores the brush; 0x5A doesn't.
bool UsesPattern(unsigned code) {
  return ((code >> 4) & 0x0F) != (code & 0x0F);
}

// The DC's brush as a pattern pixel; false for a hollow brush.
bool BrushPixel(DeviceContext& dc, std::uint32_t& pixel) {
  BrushObject* brush = FindBrush(dc.state.brush);
  if (!brush || brush->log.lbStyle == BS_NULL) return false;
  // The DC brush has no fixed colour of its own here; it is read from the DC's state at each call.
  COLORREF color = brush->dc_brush ? dc.state.dc_brush_color : brush->log.lbColor;
  pixel = PixelFromColor(color);
  if (dc.monochrome) pixel = MonochromePixel(pixel);
  return true;
}

// Reads source pixels converted to the destination's format (GDI's colour/monochrome rules:
// colour → monochrome: the source background colour becomes white, all else black;
// monochrome → colour: black takes the destination text colour, white its background).
class SourceReader {
 public:
  SourceReader(DeviceContext& src, DeviceContext& dst) {
    // At most one of the two flags is set. When both DCs are of the same kind neither is, and
    // Convert passes pixels through unchanged, alpha included.
    to_mono_ = dst.monochrome && !src.monochrome;
    from_mono_ = src.monochrome && !dst.monochrome;
    // The alpha byte is masked off here and in Convert, so that a source pixel counts as
    // background by its colour alone.
    src_bk_ = PixelFromColor(src.state.bk_color) & 0xFFFFFFu;
    dst_text_ = PixelFromColor(dst.state.text_color);
    dst_bk_ = PixelFromColor(dst.state.bk_color);
  }
  std::uint32_t Convert(std::uint32_t pixel) const {
    if (to_mono_) return (pixel & 0xFFFFFFu) == src_bk_ ? kWhitePixel : kBlackPixel;
    if (from_mono_) return (pixel & 0xFFFFFFu) ? dst_bk_ : dst_text_;
    return pixel;
  }

 private:
  bool to_mono_ = false;
  bool from_mono_ = false;
  std::uint32_t src_bk_ = 0, dst_text_ = 0, dst_bk_ = 0;
};

// Maps destination pixels of a (possibly mirrored) stretch to source pixels.
struct Mapping {
  // Widths and heights are positive after MakeMapping; direction is kept only in the mirror flags.
  // SourceX and SourceY divide by the destination extents, so these must not be zero.
  int dst_left, dst_top, dst_width, dst_height;  // normalised, surface coordinates
  int src_left, src_top, src_width, src_height;  // normalised, source surface coordinates
  bool mirror_x, mirror_y;
  int SourceX(int x) const {
    long long offset = x - dst_left;
    if (mirror_x) offset = dst_width - 1 - offset;
    // Samples at the centre of the destination pixel. Stretching 2 pixels to 4 reads 0, 0, 1, 1;
    // shrinking 4 to 2 reads 1 and 3. For an offset inside the destination the result stays below
    // src_width. The 64-bit product is needed because both factors can be near 2^27.
    return src_left + static_cast<int>((2 * offset + 1) * src_width / (2LL * dst_width));
  }
  int SourceY(int y) const {
    long long offset = y - dst_top;
    if (mirror_y) offset = dst_height - 1 - offset;
    return src_top + static_cast<int>((2 * offset + 1) * src_height / (2LL * dst_height));
  }
};

// Fills `m` from logical coordinates, each side through its own DC's viewport and origin. Returns
// false when an extent is zero and there is nothing to map; `m` is then left as it was.
bool MakeMapping(Canvas& dst, DeviceContext& src, int x, int y, int width, int height, int sx,
                 int sy, int sw, int sh, Mapping& m) {
  // Clamping comes before any sum, so that origin + extent + 1 below and left + width in the
  // callers fit in an int.
  x = ClampCoordinate(x), y = ClampCoordinate(y), sx = ClampCoordinate(sx),
  sy = ClampCoordinate(sy);
  width = ClampCoordinate(width), height = ClampCoordinate(height);
  sw = ClampCoordinate(sw), sh = ClampCoordinate(sh);
  if (width == 0 || height == 0 || sw == 0 || sh == 0) return false;
  // Two negative extents cancel out: the picture is mirrored only when the signs differ.
  m.mirror_x = (width < 0) != (sw < 0);
  m.mirror_y = (height < 0) != (sh < 0);
  // A negative extent runs from the given coordinate back: x + width + 1 .. x.
  auto start = [](int origin, int extent) { return extent < 0 ? origin + extent + 1 : origin; };
  m.dst_left = dst.SurfaceX(start(x, width));
  m.dst_top = dst.SurfaceY(start(y, height));
  m.dst_width = std::abs(width);
  m.dst_height = std::abs(height);
  Canvas source(src);
  m.src_left = source.SurfaceX(start(sx, sw));
  m.src_top = source.SurfaceY(start(sy, sh));
  m.src_width = std::abs(sw);
  m.src_height = std::abs(sh);
  return true;
}

// Runs fn(dst pixel ref, src pixel) over every visible destination pixel whose source pixel
// lies on the source surface. Copies the source first when both share a surface.
template <class Fn>
void ForEachMapped(Canvas& dst, DeviceContext& src, const Mapping& m, Fn&& fn) {
  const Surface& source = *src.surface;
  std::vector<std::uint32_t> copy;
  bool same = dst.dc().surface.get() == src.surface.get();
  // The part of the source rectangle that really lies on the surface. Both the copy and the bounds
  // tests below use this window.
  int sx0 = std::max(0, m.src_left), sy0 = std::max(0, m.src_top);
  int sx1 = std::min(source.width(), m.src_left + m.src_width);
  int sy1 = std::min(source.height(), m.src_top + m.src_height);
  if (sx0 >= sx1 || sy0 >= sy1) return;
  // Writing to a shared surface could change pixels that are still to be read. Only the window is
  // saved, so `read` has to subtract its corner from the coordinates.
  if (same) {
    copy.resize(static_cast<size_t>(sx1 - sx0) * (sy1 - sy0));
    for (int y = sy0; y < sy1; ++y)
      std::copy(source.row(y) + sx0, source.row(y) + sx1,
                copy.begin() + static_cast<std::ptrdiff_t>(y - sy0) * (sx1 - sx0));
  }
  auto read = [&](int sx, int sy) {
    return same ? copy[static_cast<size_t>(sy - sy0) * (sx1 - sx0) + (sx - sx0)]
                : source.row(sy)[sx];
  };
  RECT area{m.dst_left, m.dst_top, m.dst_left + m.dst_width, m.dst_top + m.dst_height};
  dst.ForEachSpan(area, [&](std::uint32_t* row, int x0, int x1, int y) {
    int sy = m.SourceY(y);
    // Must come before `read`, which does no bounds check. Destination pixels without a source
    // pixel keep their old value.
    if (sy < sy0 || sy >= sy1) return;
    for (int x = x0; x < x1; ++x) {
      int sx = m.SourceX(x);
      if (sx < sx0 || sx >= sx1) continue;
      fn(row[x - x0], read(sx, sy));
    }
  });
}

// A 1:1 SRCCOPY between two colour surfaces: every visible span is one row copy of the
// source pixels under it (those off the source surface are left alone, as the mapped path
// leaves them).
bool IsPlainCopy(const DeviceContext& dst, const DeviceContext& src, const Mapping& m,
                 unsigned code) {
  // Both surfaces must differ because CopySpans reads straight from the source without saving it
  // first. Monochrome DCs are left to the mapped path, where colours are converted and reduced.
  return code == 0xCC && !m.mirror_x && !m.mirror_y && m.dst_width == m.src_width &&
         m.dst_height == m.src_height && !dst.monochrome && !src.monochrome &&
         dst.surface.get() != src.surface.get();
}

void CopySpans(Canvas& dst, const Surface& source, const Mapping& m) {
  // Added to a destination coordinate these give the source coordinate. With src_left 5 and
  // dst_left 20, dx is -15: destination column 20 reads column 5, and columns left of 15 would
  // read before the row, so the area is cut there.
  const int dx = m.src_left - m.dst_left, dy = m.src_top - m.dst_top;
  RECT area{m.dst_left, m.dst_top, m.dst_left + m.dst_width, m.dst_top + m.dst_height};
  // Only where the source surface lies under the destination.
  area.left = std::max<LONG>(area.left, -dx);
  area.top = std::max<LONG>(area.top, -dy);
  area.right = std::min<LONG>(area.right, source.width() - dx);
  area.bottom = std::min<LONG>(area.bottom, source.height() - dy);
  if (area.left >= area.right || area.top >= area.bottom) return;
  dst.ForEachSpan(area, [&](std::uint32_t* row, int x0, int x1, int y) {
    const std::uint32_t* from = source.row(y + dy) + x0 + dx;
    // Whole pixels are copied, alpha included, just as the mapped path does for this operation
    // between colour surfaces.
    std::copy(from, from + (x1 - x0), row);
  });
}

// The common path of BitBlt, StretchBlt and PatBlt. Operations without a source are finished
// first, then plain copies, and the rest goes pixel by pixel through ForEachMapped. FALSE means
// that a DC it needs was not found; having nothing to draw is still TRUE.
BOOL Stretch(HDC dst_handle, int x, int y, int width, int height, HDC src_handle, int sx, int sy,
             int sw, int sh, DWORD rop) {
  DeviceContext* dst = FindDC(dst_handle);
  if (!dst) return FALSE;
  // SRCCOPY is 0x00CC0020, so its code is 0xCC.
  unsigned code = (rop >> 16) & 0xFF;
  Canvas canvas(*dst);
  std::uint32_t pattern = 0;
  bool has_pattern = BrushPixel(*dst, pattern);
  if (UsesPattern(code) && !has_pattern) return TRUE;  // a hollow brush paints nothing
  // A source copy keeps the source's alpha on a colour target. The other operations force alpha to
  // 255, since the bit logic also runs over the alpha byte: inverting an opaque pixel would leave
  // it with alpha 0.
  bool keep_alpha = code == 0xCC;
  // Done before the source DC is looked up, so a null source handle is fine for these operations.
  if (!UsesSource(code)) {
    x = ClampCoordinate(x), y = ClampCoordinate(y);
    width = ClampCoordinate(width), height = ClampCoordinate(height);
    RECT area = canvas.ToSurface(RECT{std::min(x, x + width), std::min(y, y + height),
                                      std::max(x, x + width), std::max(y, y + height)});
    // The operations that ignore the destination too are fills.
    if (code == 0xF0 || code == 0x00 || code == 0xFF) {
      // The result is the same for every pixel, so it is worked out once; the zeros passed for
      // source and destination have no effect on it.
      canvas.Fill(area, 0xFF000000u | Rop3(code, pattern, 0, 0));
      return TRUE;
    }
    canvas.ForEachSpan(area, [&](std::uint32_t* row, int x0, int x1, int) {
      for (int i = 0; i < x1 - x0; ++i) row[i] = 0xFF000000u | Rop3(code, pattern, 0, row[i]);
    });
    return TRUE;
  }
  DeviceContext* src = FindDC(src_handle);
  if (!src) return FALSE;
  Mapping m{};
  // A zero extent on either side draws nothing and counts as success.
  if (!MakeMapping(canvas, *src, x, y, width, height, sx, sy, sw, sh, m)) return TRUE;
  if (IsPlainCopy(*dst, *src, m, code)) {
    CopySpans(canvas, *src->surface, m);
    return TRUE;
  }
  SourceReader reader(*src, *dst);
  bool mono = dst->monochrome;
  ForEachMapped(canvas, *src, m, [&](std::uint32_t& d, std::uint32_t s) {
    std::uint32_t converted = reader.Convert(s);
    if (keep_alpha) {
      d = mono ? MonochromePixel(converted) : converted;
      return;
    }
    // `d` still holds the old destination pixel here and is overwritten only afterwards.
    std::uint32_t out = 0xFF000000u | Rop3(code, pattern, converted, d);
    d = mono ? MonochromePixel(out) : out;
  });
  return TRUE;
}

}  // namespace

}  // namespace platform::gdi

using namespace platform::gdi;

// Source and destination share one width and height, so a negative extent never mirrors.
// CarryTextRuns follows only a successful blit whose whole rop equals SRCCOPY; SRCCOPY |
// CAPTUREBLT copies the pixels but skips that step.
BOOL WINAPI BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                   DWORD rop) {
  if (!Stretch(dst, x, y, width, height, src, src_x, src_y, width, height, rop)) return FALSE;
  if (rop == SRCCOPY) CarryTextRuns(dst, x, y, width, height, src, src_x, src_y);
  return TRUE;
}

BOOL WINAPI StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                       int src_width, int src_height, DWORD rop) {
  return Stretch(dst, x, y, width, height, src, src_x, src_y, src_width, src_height, rop);
}

BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  unsigned code = (rop >> 16) & 0xFF;
  // Stretch gets a null source and zero source extents from here, so operations that read a source
  // are turned away first.
  if (UsesSource(code)) return FALSE;
  return Stretch(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

BOOL WINAPI TransparentBlt(HDC dst_handle, int x, int y, int width, int height, HDC src_handle,
                           int src_x, int src_y, int src_width, int src_height, UINT transparent) {
  DeviceContext* dst = FindDC(dst_handle);
  DeviceContext* src = FindDC(src_handle);
  // Unlike StretchBlt, extents must be positive, so this call never mirrors.
  if (!dst || !src || width <= 0 || height <= 0 || src_width <= 0 || src_height <= 0) return FALSE;
  Canvas canvas(*dst);
  Mapping m{};
  if (!MakeMapping(canvas, *src, x, y, width, height, src_x, src_y, src_width, src_height, m))
    return FALSE;
  SourceReader reader(*src, *dst);
  std::uint32_t key = PixelFromColor(transparent) & 0xFFFFFFu;
  bool mono = dst->monochrome;
  ForEachMapped(canvas, *src, m, [&](std::uint32_t& d, std::uint32_t s) {
    // The key is compared with the raw source pixel, before any conversion between colour and
    // monochrome, and without its alpha byte.
    if ((s & 0xFFFFFFu) == key) return;
    std::uint32_t out = reader.Convert(s) | 0xFF000000u;
    d = mono ? MonochromePixel(out) : out;
  });
  return TRUE;
}

BOOL WINAPI AlphaBlend(HDC dst_handle, int x, int y, int width, int height, HDC src_handle,
                       int src_x, int src_y, int src_width, int src_height, BLENDFUNCTION blend) {
  DeviceContext* dst = FindDC(dst_handle);
  DeviceContext* src = FindDC(src_handle);
  if (!dst || !src || blend.BlendOp != AC_SRC_OVER) return FALSE;
  // Zero extents pass this test; MakeMapping then reports nothing to map and the call returns
  // TRUE.
  if (width < 0 || height < 0 || src_width < 0 || src_height < 0) return FALSE;
  Canvas canvas(*dst);
  Canvas source(*src);
  // The source rectangle must lie on the source surface, as Win32 demands.
  int sx = source.SurfaceX(src_x), sy = source.SurfaceY(src_y);
  // The sum is taken in 64 bits so that a huge width can't wrap around. On a surface 100 wide,
  // column 60 with width 50 ends at 110 and is refused.
  if (sx < 0 || sy < 0 || static_cast<long long>(sx) + src_width > src->surface->width() ||
      static_cast<long long>(sy) + src_height > src->surface->height())
    return FALSE;
  Mapping m{};
  if (!MakeMapping(canvas, *src, x, y, width, height, src_x, src_y, src_width, src_height, m))
    return TRUE;
  unsigned constant = blend.SourceConstantAlpha;
  bool per_pixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
  ForEachMapped(canvas, *src, m, [&](std::uint32_t& d, std::uint32_t s) {
    // The two alphas multiply: a pixel alpha of 128 with a constant of 128 gives 16384 / 255 = 64.
    // Without AC_SRC_ALPHA the source's alpha byte is ignored and the constant alone decides.
    unsigned a = per_pixel ? (s >> 24) * constant / 255 : constant;
    d = MixPixels(s, d, a, false, true);
  });
  return TRUE;
}
