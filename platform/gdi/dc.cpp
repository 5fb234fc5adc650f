// Device contexts: creation, selection, saved states and attributes.
#include <algorithm>

#include "gdi/canvas.h"
#include "gdi/objects.h"

namespace platform::gdi {

namespace {

// `selections` counts the DCs that currently hold an object. A handle that is no longer in the
// table is ignored.
void Retain(HGDIOBJ handle) {
  if (GdiObject* object = GdiTables::Get().Find(handle)) ++object->selections;
}
void Release(HGDIOBJ handle) {
  if (GdiObject* object = GdiTables::Get().Find(handle))
    object->selections = std::max(0, object->selections - 1);
}

// Only fills in the default handles. AddDC counts them as selected, so a DC from here should be
// entered through AddDC.
std::unique_ptr<DeviceContext> NewDC(DcKind kind) {
  auto dc = std::make_unique<DeviceContext>(kind);
  GdiTables& tables = GdiTables::Get();
  dc->state.brush = tables.Stock(WHITE_BRUSH);
  dc->state.pen = tables.Stock(BLACK_PEN);
  dc->state.font = tables.Stock(SYSTEM_FONT);
  return dc;
}

// Enters a new DC in the table and counts the selection of its default brush, pen and font.
HDC AddDC(std::unique_ptr<DeviceContext> dc) {
  // The handles are read before the move, since `dc` is null afterwards.
  HGDIOBJ brush = dc->state.brush, pen = dc->state.pen, font = dc->state.font;
  HDC handle = static_cast<HDC>(GdiTables::Get().Add(std::move(dc)));
  Retain(brush);
  Retain(pen);
  Retain(font);
  return handle;
}

// Points a memory DC at a bitmap's pixels.
void TargetBitmap(DeviceContext& dc, BitmapObject& bitmap, HGDIOBJ handle) {
  // Leaves the selection counts alone: callers pair this with Retain for the new bitmap and, when
  // one is replaced, Release for the old.
  dc.state.bitmap = handle;
  dc.surface = bitmap.surface;
  dc.monochrome = bitmap.monochrome;
  dc.visible.Set(RECT{0, 0, bitmap.surface->width(), bitmap.surface->height()});
}

// Makes the object a state refers to valid again after a restore (a stale handle falls back
// to the stock default) and counts the selection.
HGDIOBJ Revalidate(HGDIOBJ handle, DWORD type, int fallback) {
  GdiTables& tables = GdiTables::Get();
  // The type is checked too, so a handle that now names another kind of object also falls back.
  // The Retain call itself is made by RestoreDC.
  if (tables.FindAs<GdiObject>(handle, type)) return handle;
  return tables.Stock(fallback);
}

}  // namespace

HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin,
                    const pixman_region32_t& visible) {
  if (!surface) return nullptr;
  auto dc = NewDC(DcKind::kSurface);
  dc->surface = std::move(surface);
  dc->origin = origin;
  dc->visible = PixRegion(visible);
  return AddDC(std::move(dc));
}

// Moves an existing surface DC without touching its state, so selected objects and attributes
// survive. The application clip is relative to the origin and moves along with it.
void SetSurfaceDCVisible(HDC handle, POINT origin, const pixman_region32_t& visible) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || dc->kind != DcKind::kSurface) return;
  dc->origin = origin;
  dc->visible = PixRegion(visible);
}

BOOL DeleteSurfaceDC(HDC handle) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || dc->kind != DcKind::kSurface) return FALSE;
  return DeleteDC(handle);
}

HDC CreateScreenDC() {
  auto dc = NewDC(DcKind::kScreen);
  // EffectiveClip reads the surface's size, so even a screen DC needs a surface. The screen's real
  // size comes from GetScreenSize.
  dc->surface = std::make_shared<Surface>(1, 1);
  return AddDC(std::move(dc));
}

void SetScreenSize(int width, int height) {
  // Holds both sides to at least 1, so a size of 0 is stored as 1.
  GdiTables::Get().screen_size = SIZE{std::max(width, 1), std::max(height, 1)};
}

SIZE GetScreenSize() {
  return GdiTables::Get().screen_size;
}

}  // namespace platform::gdi

using namespace platform::gdi;

// The reference DC is only checked for being valid; a null one is accepted. The new DC starts on
// the default bitmap whatever the reference shows.
HDC WINAPI CreateCompatibleDC(HDC reference) {
  if (reference && !FindDC(reference)) return nullptr;
  GdiTables& tables = GdiTables::Get();
  auto dc = NewDC(DcKind::kMemory);
  HBITMAP bitmap = tables.DefaultBitmap();
  TargetBitmap(*dc, *FindBitmap(bitmap), bitmap);
  HDC handle = AddDC(std::move(dc));
  // AddDC counts the brush, pen and font but not the bitmap, so it is counted here.
  Retain(bitmap);
  return handle;
}

HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR, LPCWSTR, const void*) {
  static const char16_t kDisplay[] = u"DISPLAY";
  if (!driver) return nullptr;
  // Compares without regard to ASCII case, terminator included. "DISP" fails at its end and
  // "DISPLAY1" at the '1', so the index can't run past `kDisplay`.
  for (int i = 0;; ++i) {
    char16_t c = driver[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != kDisplay[i]) return nullptr;
    if (c == 0) break;
  }
  return CreateScreenDC();
}

BOOL WINAPI DeleteDC(HDC handle) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return FALSE;
  // The handles are read from the DC, so they must be released before it is removed from the
  // table.
  Release(dc->state.brush);
  Release(dc->state.pen);
  Release(dc->state.font);
  if (dc->state.bitmap) Release(dc->state.bitmap);
  GdiTables::Get().Remove(handle);
  return TRUE;
}

int WINAPI SaveDC(HDC handle) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return 0;
  // The saved copy doesn't count as a selection, so its objects may be deleted in the meantime;
  // RestoreDC checks them for that reason.
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC handle, int level) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return FALSE;
  int depth = static_cast<int>(dc->saved.size());
  // Negative levels count back from the newest: with three saved states, -1 becomes 3 + -1 + 1 =
  // 3.
  if (level < 0) level = depth + level + 1;
  if (level <= 0 || level > depth) return FALSE;
  // Copied out first, because the resize drops this level along with the ones above it.
  DcState state = dc->saved[static_cast<size_t>(level - 1)];
  dc->saved.resize(static_cast<size_t>(level - 1));
  state.brush = Revalidate(state.brush, OBJ_BRUSH, WHITE_BRUSH);
  state.pen = Revalidate(state.pen, OBJ_PEN, BLACK_PEN);
  state.font = Revalidate(state.font, OBJ_FONT, SYSTEM_FONT);
  // Retaining before releasing keeps the count of an object that is in both states from touching
  // zero.
  for (HGDIOBJ h : {state.brush, state.pen, state.font}) Retain(h);
  for (HGDIOBJ h : {dc->state.brush, dc->state.pen, dc->state.font}) Release(h);
  if (dc->kind == DcKind::kMemory) {
    HGDIOBJ bitmap = state.bitmap;
    BitmapObject* object = FindBitmap(bitmap);
    // A bitmap deleted since the save is replaced by the default one, so a memory DC still has a
    // target.
    if (!object) {
      bitmap = GdiTables::Get().DefaultBitmap();
      object = FindBitmap(bitmap);
    }
    Retain(bitmap);
    Release(dc->state.bitmap);
    // Surface, monochrome flag and visible region lie outside DcState, so restoring the state
    // alone would leave the DC drawing on the old bitmap.
    TargetBitmap(*dc, *object, bitmap);
    state.bitmap = bitmap;
  }
  dc->state = state;
  return TRUE;
}

// Only the screen size varies; depth and resolution are fixed at 32 bits and 96 dpi for each DC.
// An unlisted index returns 0, the same as a bad handle.
int WINAPI GetDeviceCaps(HDC handle, int index) {
  if (!FindDC(handle)) return 0;
  SIZE screen = GetScreenSize();
  switch (index) {
    case HORZRES:
      return screen.cx;
    case VERTRES:
      return screen.cy;
    case BITSPIXEL:
      return 32;
    case PLANES:
      return 1;
    case NUMCOLORS:
      return -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    default:
      return 0;
  }
}

// Returns the handle that was selected before, so that a caller can put it back. Regions are the
// exception: they are copied into the clip, and the result is the clip's complexity code.
HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ object_handle) {
  DeviceContext* dc = FindDC(handle);
  GdiObject* object = GdiTables::Get().Find(object_handle);
  if (!dc || !object) return nullptr;
  HGDIOBJ* slot = nullptr;
  switch (object->type) {
    case OBJ_REGION: {
      int result = SelectClipRgn(handle, static_cast<HRGN>(object_handle));
      return result == ERROR ? HGDI_ERROR
                             : reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(result));
    }
    case OBJ_BRUSH:
      slot = &dc->state.brush;
      break;
    case OBJ_PEN:
      slot = &dc->state.pen;
      break;
    case OBJ_FONT:
      slot = &dc->state.font;
      break;
    case OBJ_BITMAP: {
      // Bitmaps are refused on surface and screen DCs, whose target is fixed when they are
      // created.
      if (dc->kind != DcKind::kMemory) return nullptr;
      auto* bitmap = static_cast<BitmapObject*>(object);
      // A bitmap is selected into one memory DC at a time, as on Win32.
      if (object_handle != dc->state.bitmap && bitmap->selections > 0 && !bitmap->stock)
        return nullptr;
      HGDIOBJ previous = dc->state.bitmap;
      Retain(object_handle);
      Release(previous);
      TargetBitmap(*dc, *bitmap, object_handle);
      return previous;
    }
    default:
      return nullptr;
  }
  HGDIOBJ previous = *slot;
  Retain(object_handle);
  Release(previous);
  *slot = object_handle;
  return previous;
}

HGDIOBJ WINAPI GetCurrentObject(HDC handle, UINT type) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_BRUSH:
      return dc->state.brush;
    case OBJ_PEN:
      return dc->state.pen;
    case OBJ_FONT:
      return dc->state.font;
    case OBJ_BITMAP:
      return dc->state.bitmap;
    default:
      return nullptr;
  }
}

namespace {
// Works through a pointer to a DcState member, so each setter names only its field. `value` and
// `failure` must have the same type for `Value` to be deduced, hence the casts of GDI_ERROR.
template <class Value, class Member>
Value SwapAttribute(HDC handle, Member member, Value value, Value failure) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return failure;
  Value previous = dc->state.*member;
  dc->state.*member = value;
  return previous;
}
template <class Value, class Member>
Value ReadAttribute(HDC handle, Member member, Value failure) {
  DeviceContext* dc = FindDC(handle);
  return dc ? dc->state.*member : failure;
}
}  // namespace

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
  // Clearing the top byte also keeps a stored colour from ever equalling CLR_INVALID, which
  // reports failure.
  return SwapAttribute(dc, &DcState::bk_color, color & 0x00FFFFFFu, CLR_INVALID);
}
COLORREF WINAPI GetBkColor(HDC dc) {
  return ReadAttribute(dc, &DcState::bk_color, CLR_INVALID);
}
int WINAPI SetBkMode(HDC dc, int mode) {
  // An unknown mode returns 0 and leaves the old mode in place.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return SwapAttribute(dc, &DcState::bk_mode, mode, 0);
}
int WINAPI GetBkMode(HDC dc) {
  return ReadAttribute(dc, &DcState::bk_mode, 0);
}
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
  return SwapAttribute(dc, &DcState::text_color, color & 0x00FFFFFFu, CLR_INVALID);
}
COLORREF WINAPI GetTextColor(HDC dc) {
  return ReadAttribute(dc, &DcState::text_color, CLR_INVALID);
}
UINT WINAPI SetTextAlign(HDC dc, UINT align) {
  return SwapAttribute(dc, &DcState::text_align, align, static_cast<UINT>(GDI_ERROR));
}
UINT WINAPI GetTextAlign(HDC dc) {
  return ReadAttribute(dc, &DcState::text_align, static_cast<UINT>(GDI_ERROR));
}
int WINAPI SetStretchBltMode(HDC dc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return SwapAttribute(dc, &DcState::stretch_mode, mode, 0);
}

BOOL WINAPI SetViewportOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.viewport;
  // The clamp keeps later sums with clamped coordinates, as in ClipWithRect, inside an int.
  dc->state.viewport = POINT{ClampCoordinate(x), ClampCoordinate(y)};
  return TRUE;
}

BOOL WINAPI GetViewportOrgEx(HDC handle, LPPOINT origin) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || !origin) return FALSE;
  *origin = dc->state.viewport;
  return TRUE;
}

BOOL WINAPI OffsetViewportOrgEx(HDC handle, int dx, int dy, LPPOINT previous) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.viewport;
  // Added in 64 bits, since two ints could overflow before the clamp sees the sum.
  dc->state.viewport.x = ClampCoordinate(static_cast<long long>(dc->state.viewport.x) + dx);
  dc->state.viewport.y = ClampCoordinate(static_cast<long long>(dc->state.viewport.y) + dy);
  return TRUE;
}

// A point outside the clip gives CLR_INVALID, even if the surface holds a pixel there.
COLORREF WINAPI GetPixel(HDC handle, int x, int y) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return CLR_INVALID;
  Canvas canvas(*dc);
  int sx = canvas.SurfaceX(x), sy = canvas.SurfaceY(y);
  if (!canvas.Contains(sx, sy)) return CLR_INVALID;
  return ColorFromPixel(dc->surface->row(sy)[sx]);
}

COLORREF WINAPI SetPixel(HDC handle, int x, int y, COLORREF color) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return CLR_INVALID;
  Canvas canvas(*dc);
  int sx = canvas.SurfaceX(x), sy = canvas.SurfaceY(y);
  if (!canvas.Contains(sx, sy)) return CLR_INVALID;
  std::uint32_t pixel = canvas.Pixel(color);
  dc->surface->row(sy)[sx] = pixel;
  // Returns the colour as stored, which on a monochrome target is black or white rather than the
  // one asked for.
  return ColorFromPixel(pixel);
}
