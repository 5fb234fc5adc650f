// The GDI handle table, stock objects and the functions every object kind shares.
#include "gdi/objects.h"

#include <algorithm>
#include <cstring>

#include "gdi/font_library.h"
#include <platform/no_destructor.h>

namespace platform::gdi {

namespace {

// Owns the GDI objects of the process in one handle table and implements the Win32 calls that
// create, look up, describe and delete them. The first call of GdiTables::Get builds the table and
// fills it with the stock objects and a default bitmap; brushes for system colours join on demand.
// Lookups compare an object's type tag before casting, so a handle of the wrong kind gives null.
// The `stock` flag and the `selections` count on each object decide whether DeleteObject may
// remove it.
LOGFONTW MakeLogFont(LONG height, LONG weight, const char16_t* face) {
  LOGFONTW log{};
  log.lfHeight = height;
  log.lfWeight = weight;
  log.lfCharSet = DEFAULT_CHARSET;
  log.lfQuality = DEFAULT_QUALITY;
  // Stops one short of the array's end, so the zeroed structure keeps its terminator even when the
  // name is cut.
  for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) log.lfFaceName[i] = face[i];
  return log;
}

}  // namespace

// The first call runs the constructor, so nothing the constructor does may call Get() again:
// re-entering the initialization of a local static is undefined behaviour.
GdiTables& GdiTables::Get() {
  // Never destroyed: handles may be released by other tables' destructors at exit.
  static platform::NoDestructor<GdiTables> tables;
  return *tables;
}

GdiTables::GdiTables() : fonts_(std::make_unique<FontLibrary>(FontFaceCache::DefaultFile(), true)) {
  auto brush = [](UINT style, COLORREF color) {
    return std::make_unique<BrushObject>(LOGBRUSH{style, color, 0});
  };
  auto pen = [](UINT style, COLORREF color) {
    return std::make_unique<PenObject>(LOGPEN{style, POINT{1, 0}, color});
  };
  auto font = [](LONG height, LONG weight, const char16_t* face) {
    return std::make_unique<FontObject>(MakeLogFont(height, weight, face));
  };
  // Indexed by the GetStockObject constants, of which DC_PEN is the highest used here. Indices not
  // filled below stay null, and Stock returns null for them.
  std::vector<std::unique_ptr<GdiObject>> objects(DC_PEN + 1);
  objects[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
  objects[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
  objects[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
  objects[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
  objects[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
  objects[NULL_BRUSH] = brush(BS_NULL, 0);
  objects[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
  objects[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
  objects[NULL_PEN] = pen(PS_NULL, 0);
  objects[OEM_FIXED_FONT] = font(12, FW_NORMAL, u"Terminal");
  objects[ANSI_FIXED_FONT] = font(12, FW_NORMAL, u"Courier");
  objects[ANSI_VAR_FONT] = font(12, FW_NORMAL, u"MS Sans Serif");
  objects[SYSTEM_FONT] = font(16, FW_BOLD, u"System");
  objects[DEVICE_DEFAULT_FONT] = font(16, FW_BOLD, u"System");
  objects[SYSTEM_FIXED_FONT] = font(16, FW_NORMAL, u"Fixedsys");
  // A negative height asks for a character height, a positive one for a cell height that includes
  // internal leading.
  objects[DEFAULT_GUI_FONT] = font(-11, FW_NORMAL, u"MS Shell Dlg");
  // Held by its own type until the flag is set, since the vector's GdiObject pointers do not
  // expose dc_brush.
  auto dc_brush = brush(BS_SOLID, RGB(255, 255, 255));
  dc_brush->dc_brush = true;
  objects[DC_BRUSH] = std::move(dc_brush);
  objects[DC_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
  stock_.resize(objects.size(), nullptr);
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i]) continue;
    // The flag has to be set before Add, which takes the pointer and leaves objects[i] null.
    objects[i]->stock = true;
    stock_[i] = Add(std::move(objects[i]));
  }
  // One white pixel at 1 bpp. It is not in stock_ and is reached through DefaultBitmap, but the
  // stock flag keeps DeleteObject from removing it.
  auto bitmap = std::make_unique<BitmapObject>();
  bitmap->surface = std::make_shared<Surface>(1, 1);
  bitmap->surface->pixels()[0] = kWhitePixel;
  bitmap->bits_pixel = 1;
  bitmap->monochrome = true;
  bitmap->stock = true;
  default_bitmap_ = static_cast<HBITMAP>(Add(std::move(bitmap)));
}

// Defined here because the header only forward-declares FontLibrary, and destroying the unique_ptr
// needs the complete type.
GdiTables::~GdiTables() = default;

HGDIOBJ GdiTables::Add(std::unique_ptr<GdiObject> object) {
  return MakeHandle<HGDIOBJ>(table_.Add(std::move(object)));
}

// The pointer is borrowed: the table keeps ownership, and the pointer dangles once the object is
// removed and destroyed.
GdiObject* GdiTables::Find(const void* handle) const {
  if (!handle) return nullptr;
  return table_.Find(reinterpret_cast<std::uintptr_t>(handle));
}

// Hands ownership to the caller, so ignoring the result destroys the object. Neither `stock` nor
// `selections` is looked at; callers test them first, as DeleteObject does.
std::unique_ptr<GdiObject> GdiTables::Remove(const void* handle) {
  return table_.Remove(reinterpret_cast<std::uintptr_t>(handle));
}

HGDIOBJ GdiTables::Stock(int index) {
  if (index < 0 || index >= static_cast<int>(stock_.size())) return nullptr;
  return stock_[static_cast<size_t>(index)];
}

HBITMAP GdiTables::DefaultBitmap() {
  return default_bitmap_;
}

// Makes each brush on first request and then returns the same handle, so the colour is the one
// GetSysColor gave at that first request.
HBRUSH GdiTables::SysColorBrush(int index) {
  if (index < 0 || index > COLOR_MENUBAR) return nullptr;
  // Sized once for all indices, so the reference taken below is not invalidated by a later resize.
  if (sys_brushes_.empty()) sys_brushes_.resize(COLOR_MENUBAR + 1, nullptr);
  HBRUSH& brush = sys_brushes_[static_cast<size_t>(index)];
  if (!brush) {
    auto object = std::make_unique<BrushObject>(LOGBRUSH{BS_SOLID, GetSysColor(index), 0});
    // Marked as stock so that a caller's DeleteObject succeeds without leaving a dead handle in
    // sys_brushes_.
    object->stock = true;
    brush = static_cast<HBRUSH>(Add(std::move(object)));
  }
  return brush;
}

FontLibrary& GdiTables::Fonts() {
  return *fonts_;
}

// Tests the tag itself because a device context carries one of two types, while FindAs compares
// with a single one.
DeviceContext* FindDC(HDC dc) {
  GdiObject* object = GdiTables::Get().Find(dc);
  if (!object || (object->type != OBJ_DC && object->type != OBJ_MEMDC)) return nullptr;
  return static_cast<DeviceContext*>(object);
}
BitmapObject* FindBitmap(HGDIOBJ bitmap) {
  return GdiTables::Get().FindAs<BitmapObject>(bitmap, OBJ_BITMAP);
}
RegionObject* FindRegion(HGDIOBJ region) {
  return GdiTables::Get().FindAs<RegionObject>(region, OBJ_REGION);
}
BrushObject* FindBrush(HGDIOBJ brush) {
  return GdiTables::Get().FindAs<BrushObject>(brush, OBJ_BRUSH);
}
PenObject* FindPen(HGDIOBJ pen) {
  return GdiTables::Get().FindAs<PenObject>(pen, OBJ_PEN);
}
FontObject* FindFont(HGDIOBJ font) {
  return GdiTables::Get().FindAs<FontObject>(font, OBJ_FONT);
}

}  // namespace platform::gdi

using namespace platform::gdi;

HGDIOBJ WINAPI GetStockObject(int object) {
  return GdiTables::Get().Stock(object);
}

HBRUSH WINAPI GetSysColorBrush(int index) {
  return GdiTables::Get().SysColorBrush(index);
}

BOOL WINAPI DeleteObject(HGDIOBJ handle) {
  GdiTables& tables = GdiTables::Get();
  GdiObject* object = tables.Find(handle);
  // Device contexts are refused here; Win32 ends them with DeleteDC or ReleaseDC.
  if (!object || object->type == OBJ_DC || object->type == OBJ_MEMDC) return FALSE;
  // Success is reported but the object stays. This comes before the selection test, so a stock
  // object gives TRUE even while selected.
  if (object->stock) return TRUE;
  // A DC keeps only the handle in its state, so removing a selected object would leave that handle
  // stale.
  if (object->selections > 0) return FALSE;
  tables.Remove(handle);
  return TRUE;
}

DWORD WINAPI GetObjectType(HGDIOBJ handle) {
  GdiObject* object = GdiTables::Get().Find(handle);
  return object ? object->type : 0;
}

int WINAPI GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
  GdiObject* object = GdiTables::Get().Find(handle);
  if (!object) return 0;
  // A null buffer asks for the size needed. Otherwise at most `size` bytes are copied and counted:
  // a buffer of 4 receives the first 4 bytes and the call returns 4, while a size of 0 or less
  // returns 0.
  auto copy_out = [&](const auto& value) -> int {
    int needed = static_cast<int>(sizeof(value));
    if (!buffer) return needed;
    int count = std::min(size, needed);
    if (count <= 0) return 0;
    std::memcpy(buffer, &value, static_cast<size_t>(count));
    return count;
  };
  switch (object->type) {
    case OBJ_BRUSH:
      return copy_out(static_cast<BrushObject*>(object)->log);
    case OBJ_PEN:
      return copy_out(static_cast<PenObject*>(object)->log);
    case OBJ_FONT:
      return copy_out(static_cast<FontObject*>(object)->log);
    case OBJ_BITMAP: {
      auto* bitmap = static_cast<BitmapObject*>(object);
      BITMAP info{};
      info.bmWidth = bitmap->surface->width();
      info.bmHeight = bitmap->surface->height();
      info.bmPlanes = 1;
      info.bmBitsPixel = static_cast<WORD>(bitmap->bits_pixel);
      // Rows are reported rounded up to 16 bits: 17 pixels at 1 bpp give (17 + 15) / 16 = 2 words,
      // or 4 bytes.
      info.bmWidthBytes = ((info.bmWidth * bitmap->bits_pixel + 15) / 16) * 2;
      if (bitmap->dib_memory) {
        // The memory of a DIB section has 4 bytes per pixel, so the stride ignores bits_pixel.
        // bmBits points into the bitmap object and is valid only as long as that lives.
        info.bmWidthBytes = info.bmWidth * 4;
        info.bmBits = bitmap->dib_memory.get();
      }
      return copy_out(info);
    }
    default:
      return 0;
  }
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* log) {
  // Solid and null brushes are the styles accepted; others, such as hatched or patterned ones,
  // give null.
  if (!log || (log->lbStyle != BS_SOLID && log->lbStyle != BS_NULL)) return nullptr;
  return static_cast<HBRUSH>(GdiTables::Get().Add(std::make_unique<BrushObject>(*log)));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  // Drops the top byte, which is no part of the colour: 0x02FF8040 becomes 0x00FF8040.
  LOGBRUSH log{BS_SOLID, color & 0x00FFFFFFu, 0};
  return CreateBrushIndirect(&log);
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* log) {
  if (!log) return nullptr;
  // Bits outside the style field are dropped before the range test: 0x00010002 becomes 2, a dotted
  // pen.
  UINT style = log->lopnStyle & PS_STYLE_MASK;
  if (style > PS_INSIDEFRAME) return nullptr;
  LOGPEN pen = *log;
  pen.lopnStyle = style;
  if (pen.lopnWidth.x < 1) pen.lopnWidth.x = 1;  // width 0 is one pixel, as on Win32
  pen.lopnWidth.y = 0;
  pen.lopnColor &= 0x00FFFFFFu;
  return static_cast<HPEN>(GdiTables::Get().Add(std::make_unique<PenObject>(pen)));
}

// A negative style is caught by the range test: -1 masks to 15, above PS_INSIDEFRAME, and gives
// null. A negative width becomes 1.
HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  LOGPEN log{static_cast<UINT>(style), POINT{width, 0}, color};
  return CreatePenIndirect(&log);
}
