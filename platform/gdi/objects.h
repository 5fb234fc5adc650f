// The GDI objects behind HGDIOBJ and HDC values, and the process-wide table that holds them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <platform/no_destructor.h>
#include <win32/gdi.h>

#include "core/handle_table.h"
#include "gdi/pix_region.h"
#include "gdi/surface.h"

namespace platform::gdi {

class FontLibrary;
struct RealizedFont;

// An icon or cursor: straight-alpha pixels (0xAARRGGBB, row 0 at the top).
struct IconObject {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool is_icon = true;
  POINT hotspot{0, 0};
  bool shared = false;   // LR_SHARED and system icons: DestroyIcon leaves them alone
  bool inverts = false;  // pixels of alpha 0 hold a colour to XOR (DecodedImage::inverts)
};

struct GdiObject {
  explicit GdiObject(DWORD object_type) : type(object_type) {}
  virtual ~GdiObject() = default;
  DWORD type;
  bool stock = false;
  int selections = 0;  // DCs that have it selected now
};

struct BrushObject : GdiObject {
  explicit BrushObject(const LOGBRUSH& log_brush) : GdiObject(OBJ_BRUSH), log(log_brush) {}
  LOGBRUSH log;
  bool dc_brush = false;  // DC_BRUSH: paints in the DC's brush colour
};

struct PenObject : GdiObject {
  explicit PenObject(const LOGPEN& log_pen) : GdiObject(OBJ_PEN), log(log_pen) {}
  LOGPEN log;
};

struct FontObject : GdiObject {
  explicit FontObject(const LOGFONTW& log_font) : GdiObject(OBJ_FONT), log(log_font) {}
  LOGFONTW log;
  std::shared_ptr<RealizedFont> realized;  // made on first use
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(OBJ_BITMAP) {}
  std::shared_ptr<Surface> surface;
  int bits_pixel = 32;      // what GetObjectW reports
  bool monochrome = false;  // 1 bpp: pixels are black or white
  // DIB sections: the caller-visible pixel memory (the surface aliases it).
  std::unique_ptr<std::uint32_t[]> dib_memory;
  bool bottom_up = false;
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(OBJ_REGION) {}
  PixRegion data;
};

// What SaveDC keeps.
struct DcState {
  HGDIOBJ brush = nullptr;
  HGDIOBJ pen = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ bitmap = nullptr;  // memory DCs
  COLORREF bk_color = RGB(255, 255, 255);
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF dc_brush_color = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  UINT text_align = TA_LEFT | TA_TOP;
  int stretch_mode = BLACKONWHITE;
  POINT viewport{0, 0};
  POINT position{0, 0};
  bool has_clip = false;
  PixRegion clip;  // device coordinates
};

enum class DcKind { kMemory, kSurface, kScreen };

struct DeviceContext : GdiObject {
  explicit DeviceContext(DcKind dc_kind)
      : GdiObject(dc_kind == DcKind::kMemory ? OBJ_MEMDC : OBJ_DC), kind(dc_kind) {}
  DcKind kind;
  std::shared_ptr<Surface> surface;
  bool monochrome = false;  // the target is a 1 bpp bitmap
  POINT origin{0, 0};       // surface position of device (0, 0)
  PixRegion visible;        // surface coordinates
  DcState state;
  std::vector<DcState> saved;
};

// Process-wide GDI state: the handle table, the stock objects and the font library.
class GdiTables {
 public:
  static GdiTables& Get();

  HGDIOBJ Add(std::unique_ptr<GdiObject> object);
  GdiObject* Find(const void* handle) const;
  template <class T>
  T* FindAs(const void* handle, DWORD type) const {
    GdiObject* object = Find(handle);
    return object && object->type == type ? static_cast<T*>(object) : nullptr;
  }
  std::unique_ptr<GdiObject> Remove(const void* handle);

  HGDIOBJ Stock(int index);
  HBITMAP DefaultBitmap();
  HBRUSH SysColorBrush(int index);
  FontLibrary& Fonts();
  HandleTable<IconObject>& Icons() { return icons_; }
  // LR_SHARED images and system icons by what they were loaded from.
  std::map<std::string, HANDLE>& SharedImages() { return shared_images_; }

  SIZE screen_size{1280, 800};

 private:
  friend class platform::NoDestructor<GdiTables>;  // the one instance, never destroyed
  GdiTables();
  ~GdiTables();
  // Handle values stay below 2^31 (callers may keep them in 32 bits, as Win32 allows) and
  // apart from the other tables' ranges (windows, modules, menus, cursors).
  HandleTable<GdiObject> table_{0x40000000, 4};
  std::vector<HGDIOBJ> stock_;
  HBITMAP default_bitmap_ = nullptr;
  std::vector<HBRUSH> sys_brushes_;
  std::unique_ptr<FontLibrary> fonts_;
  HandleTable<IconObject> icons_{0x70000000, 4};
  std::map<std::string, HANDLE> shared_images_;
};

DeviceContext* FindDC(HDC dc);
BitmapObject* FindBitmap(HGDIOBJ bitmap);
RegionObject* FindRegion(HGDIOBJ region);
BrushObject* FindBrush(HGDIOBJ brush);
PenObject* FindPen(HGDIOBJ pen);
FontObject* FindFont(HGDIOBJ font);

// Colour conversions between COLORREF (0x00BBGGRR) and surface pixels (0xAARRGGBB).
inline std::uint32_t PixelFromColor(COLORREF color) {
  return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}
inline COLORREF ColorFromPixel(std::uint32_t pixel) {
  return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}
constexpr std::uint32_t kBlackPixel = 0xFF000000u;
constexpr std::uint32_t kWhitePixel = 0xFFFFFFFFu;
// How a colour lands on a monochrome target: light colours white, dark ones black.
inline std::uint32_t MonochromePixel(std::uint32_t pixel) {
  unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return (r * 299 + g * 587 + b * 114) >= 128000 ? kWhitePixel : kBlackPixel;
}

}  // namespace platform::gdi
