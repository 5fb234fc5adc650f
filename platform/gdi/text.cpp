// Fonts and the text output and measuring functions.
#include <algorithm>
#include <cstring>

#include "gdi/font_library.h"
#include "gdi/objects.h"
#include "gdi/text_render.h"

using namespace platform::gdi;

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* log) {
  if (!log) return nullptr;
  LOGFONTW copy = *log;
  // The caller's array may be full with no terminator, and GetTextFaceW later reads the name up to
  // its NUL.
  copy.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(GdiTables::Get().Add(std::make_unique<FontObject>(copy)));
}

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strike_out, DWORD charset,
                         DWORD out_precision, DWORD clip_precision, DWORD quality,
                         DWORD pitch_and_family, LPCWSTR face) {
  LOGFONTW log{};
  log.lfHeight = height;
  log.lfWidth = width;
  log.lfEscapement = escapement;
  log.lfOrientation = orientation;
  log.lfWeight = weight;
  // Compared with zero before narrowing, because a plain cast would turn a flag such as 0x100 into
  // 0.
  log.lfItalic = static_cast<BYTE>(italic != 0);
  log.lfUnderline = static_cast<BYTE>(underline != 0);
  log.lfStrikeOut = static_cast<BYTE>(strike_out != 0);
  log.lfCharSet = static_cast<BYTE>(charset);
  log.lfOutPrecision = static_cast<BYTE>(out_precision);
  log.lfClipPrecision = static_cast<BYTE>(clip_precision);
  log.lfQuality = static_cast<BYTE>(quality);
  log.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  // Stops one short of the array, so the zero from the initialiser remains as terminator and
  // longer names are cut.
  for (int i = 0; face && face[i] != 0 && i < LF_FACESIZE - 1; ++i) log.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&log);
}

BOOL WINAPI ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text,
                        UINT length, const INT* dx) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || (length > 0 && !text)) return FALSE;
  RealizedFont* font = CurrentFont(*dc);
  std::u16string_view run(text ? text : u"", text ? length : 0);
  Canvas canvas(*dc);
  RECT clip_rect{};
  if (rect) clip_rect = NormalizedEmptyRect(canvas.ToSurface(*rect));
  // Done before the empty-run return, so a call with no text still fills the rectangle.
  if ((options & ETO_OPAQUE) && rect) canvas.Fill(clip_rect, canvas.Pixel(dc->state.bk_color));
  if (run.empty() || !font) return TRUE;
  if ((options & ETO_CLIPPED) && rect) {
    PixRegion narrowed = canvas.clip();
    // Intersected with the present clip, so ETO_CLIPPED can only narrow the drawing area.
    narrowed.IntersectRect(clip_rect);
    canvas.set_clip(narrowed);
  }
  int width = 0;
  if (dx) {
    // dx needs one entry for each UTF-16 unit. The sum is 64-bit because the caller's values can
    // add up beyond an int.
    long long sum = 0;
    for (size_t i = 0; i < run.size(); ++i) sum += dx[i];
    width = ClampCoordinate(sum);
  } else {
    width = MeasureRun(*font, run);
  }
  UINT align = dc->state.text_align;
  // In this mode the x and y arguments are ignored and the DC's current position is the reference
  // point.
  if (align & TA_UPDATECP) {
    x = dc->state.position.x;
    y = dc->state.position.y;
  }
  x = ClampCoordinate(x);
  y = ClampCoordinate(y);
  width = ClampCoordinate(width);
  int left = x;
  // TA_CENTER includes the TA_RIGHT bit, so the full mask has to be tested first; TA_BASELINE and
  // TA_BOTTOM below are related in the same way. Centring width 31 on x = 100 gives left = 85.
  if ((align & TA_CENTER) == TA_CENTER)
    left = x - width / 2;
  else if (align & TA_RIGHT)
    left = x - width;
  // By default y is the top of the text. With ascent 12, descent 4 and y = 50, the baseline is 62;
  // bottom alignment puts it at 46, so the text ends at 50.
  int baseline = y + font->ascent;
  if ((align & TA_BASELINE) == TA_BASELINE)
    baseline = y;
  else if (align & TA_BOTTOM)
    baseline = y - font->descent;
  if (align & TA_UPDATECP) {
    // The position moves from the reference point, not from left: forward by the width, or back by
    // it for right-aligned text. Centred text leaves it alone.
    if ((align & TA_CENTER) != TA_CENTER)
      dc->state.position.x =
          ClampCoordinate(static_cast<long long>(x) + ((align & TA_RIGHT) ? -width : width));
  }
  int sx = canvas.SurfaceX(left), sbase = canvas.SurfaceY(baseline);
  // The background covers the run's own box, from ascent to descent, and must be painted before
  // the glyphs.
  if (dc->state.bk_mode == OPAQUE && !(options & ETO_OPAQUE))
    canvas.Fill(RECT{sx, sbase - font->ascent, sx + width, sbase + font->descent},
                canvas.Pixel(dc->state.bk_color));
  DrawRun(canvas, *font, run, sx, sbase, canvas.Pixel(dc->state.text_color), dx);
  return TRUE;
}

BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int length) {
  // Refused before the cast, which would turn a negative length into a huge count.
  if (length < 0) return FALSE;
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}

BOOL WINAPI GetTextExtentPoint32W(HDC handle, LPCWSTR text, int length, LPSIZE size) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || !size || length < 0 || (length > 0 && !text)) return FALSE;
  RealizedFont* font = CurrentFont(*dc);
  if (!font) return FALSE;
  std::u16string_view run(text ? text : u"", static_cast<size_t>(length));
  size->cx = MeasureRun(*font, run);
  size->cy = font->height();
  return TRUE;
}

BOOL WINAPI GetTextExtentExPointW(HDC handle, LPCWSTR text, int length, int max_extent, LPINT fit,
                                  LPINT dx, LPSIZE size) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || length < 0 || (length > 0 && !text)) return FALSE;
  RealizedFont* font = CurrentFont(*dc);
  if (!font) return FALSE;
  std::u16string_view run(text ? text : u"", static_cast<size_t>(length));
  std::vector<int> offsets = RunOffsets(*font, run);
  if (fit) {
    // Each offset is the end of its unit, so offsets 7, 14, 20 with a limit of 15 give a fit of 2.
    // Both halves of a surrogate pair share one offset, so the count never splits a pair.
    int count = 0;
    while (count < length && offsets[static_cast<size_t>(count)] <= max_extent) ++count;
    *fit = count;
  }
  // Writes an offset for every unit, including those beyond the fit, so dx must hold length
  // entries.
  if (dx) std::copy(offsets.begin(), offsets.end(), dx);
  if (size) {
    size->cx = offsets.empty() ? 0 : offsets.back();
    size->cy = font->height();
  }
  return TRUE;
}

BOOL WINAPI GetTextMetricsW(HDC handle, LPTEXTMETRICW metrics) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || !metrics) return FALSE;
  RealizedFont* font = CurrentFont(*dc);
  if (!font) return FALSE;
  TEXTMETRICW tm{};
  tm.tmHeight = font->height();
  tm.tmAscent = font->ascent;
  tm.tmDescent = font->descent;
  tm.tmInternalLeading = font->internal_leading;
  tm.tmExternalLeading = font->external_leading;
  tm.tmAveCharWidth = font->ave_char_width;
  tm.tmMaxCharWidth = font->max_char_width;
  tm.tmWeight = font->weight;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = font->italic;
  tm.tmUnderlined = font->underline;
  tm.tmStruckOut = font->strike_out;
  tm.tmPitchAndFamily = VARIABLE_PITCH | FF_SWISS | 0x04;  // TMPF_TRUETYPE
  tm.tmCharSet = DEFAULT_CHARSET;
  *metrics = tm;
  return TRUE;
}

// The face name the DC's font asked for (the name callers compare with), as on Win32.
int WINAPI GetTextFaceW(HDC handle, int count, LPWSTR face) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return 0;
  FontObject* font = FindFont(dc->state.font);
  if (!font) return 0;
  std::u16string name(font->log.lfFaceName);
  // Without a buffer the result is the size needed, terminator included; with one it is the number
  // of characters copied, terminator excluded.
  if (!face) return static_cast<int>(name.size()) + 1;
  if (count <= 0) return 0;
  // count includes the terminator: "Arial" with count 4 yields "Ari" and returns 3. The check
  // above keeps count - 1 from wrapping as a size_t.
  size_t n = std::min(name.size(), static_cast<size_t>(count - 1));
  std::copy_n(name.begin(), n, face);
  face[n] = 0;
  return static_cast<int>(n);
}
