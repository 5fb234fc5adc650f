// The icon table, DrawIconEx and icon conversions.
#include "gdi/icon.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "gdi/bitmap_store.h"
#include "gdi/canvas.h"
#include "gdi/pixel_math.h"
#include "kernel/unicode.h"

namespace platform::gdi {

// Copies width * height pixels, so the caller keeps its buffer, and hands the object to the icon
// table. `shared` makes DestroyIcon leave the icon in place, and `inverts` makes DrawIconEx XOR
// the colour of fully transparent pixels into the destination.
HICON CreateIconFromPixels(int width, int height, const std::uint32_t* argb, bool is_icon,
                           POINT hotspot, bool shared, bool inverts) {
  if (width <= 0 || height <= 0 || !argb) return nullptr;
  auto icon = std::make_unique<IconObject>();
  icon->width = width;
  icon->height = height;
  icon->pixels.assign(argb, argb + static_cast<size_t>(width) * height);
  icon->is_icon = is_icon;
  icon->hotspot = hotspot;
  icon->shared = shared;
  icon->inverts = inverts;
  return MakeHandle<HICON>(GdiTables::Get().Icons().Add(std::move(icon)));
}

// The table keeps ownership: the pointer must not be used after DestroyIcon has removed the icon.
const IconObject* FindIcon(HICON icon) {
  return GdiTables::Get().Icons().Find(HandleValue(icon));
}

// The colour of destination pixel (x, y) when the picture is scaled to cx by cy: the mean of the
// source pixels it covers. Needs cx and cy above 0, x below cx and y below cy, which also keep the
// source ranges inside the picture.
std::uint32_t AverageArea(const std::uint32_t* pixels, int width, int height, int x, int y, int cx,
                          int cy) {
  int sx0 = static_cast<int>(static_cast<long long>(x) * width / cx);
  // At least one column is taken even when enlarging. From 32 to 16 wide, x = 3 covers columns 6
  // and 7; from 16 to 32 wide, x = 4 would give the empty range 2 to 2 and is widened to column 2.
  int sx1 = std::max(sx0 + 1, static_cast<int>(static_cast<long long>(x + 1) * width / cx));
  int sy0 = static_cast<int>(static_cast<long long>(y) * height / cy);
  int sy1 = std::max(sy0 + 1, static_cast<int>(static_cast<long long>(y + 1) * height / cy));
  unsigned long long a = 0, r = 0, g = 0, b = 0, n = 0;
  for (int sy = sy0; sy < sy1; ++sy)
    for (int sx = sx0; sx < sx1; ++sx) {
      std::uint32_t p = pixels[static_cast<size_t>(sy) * width + sx];
      const unsigned long long pa = p >> 24;
      a += pa;
      // Colours are weighted by alpha so that transparent pixels do not tint the edges: an opaque
      // red pixel averaged with a transparent green one gives pure red at alpha 255 / 2 = 127.
      r += ((p >> 16) & 0xFF) * pa;
      g += ((p >> 8) & 0xFF) * pa;
      b += (p & 0xFF) * pa;
      ++n;
    }
  // Avoids dividing by a zero alpha sum; any colour stored under the transparent pixels is lost
  // here.
  if (a == 0) return 0;
  return static_cast<std::uint32_t>(a / n) << 24 | static_cast<std::uint32_t>(r / a) << 16 |
         static_cast<std::uint32_t>(g / a) << 8 | static_cast<std::uint32_t>(b / a);
}

DecodedImage ScaleImage(const DecodedImage& image, int width, int height) {
  if (image.width == width && image.height == height) return image;
  DecodedImage out;
  out.width = width;
  out.height = height;
  out.bits_per_pixel = image.bits_per_pixel;
  out.has_alpha = image.has_alpha;
  out.inverts = image.inverts;
  out.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out.pixels[static_cast<size_t>(y) * width + x] =
          AverageArea(image.pixels.data(), image.width, image.height, x, y, width, height);
  return out;
}

// Returns the index of the best entry, or -1 when there are none. For 32 by 32 among 16, 48 and 64
// pixel squares the ranks are (2, -256), (1, 2304) and (1, 4096), so 48 wins. Equal ranks go to
// the higher bit depth, then to the earlier entry.
int ChooseIconEntry(const IconEntryInfo* entries, int count, int cx, int cy) {
  int best = -1;
  auto rank = [&](const IconEntryInfo& e) {
    // 0: exact, 1: larger (smaller is better), 2: smaller (larger is better).
    if (e.width == cx && e.height == cy) return std::make_pair(0, 0);
    if (e.width >= cx && e.height >= cy) return std::make_pair(1, e.width * e.height);
    return std::make_pair(2, -(e.width * e.height));
  };
  for (int i = 0; i < count; ++i) {
    if (best < 0) {
      best = i;
      continue;
    }
    auto a = rank(entries[i]), b = rank(entries[best]);
    if (a < b || (a == b && entries[i].bits > entries[best].bits)) best = i;
  }
  return best;
}

std::optional<std::string> ReadWholeFile(LPCWSTR path) {
  if (!path) return std::nullopt;
  std::u16string_view name(path);
  std::ifstream file(Utf16ToUtf8(name), std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes;
  constexpr size_t kMaxBytes = 64u << 20;
  char buffer[65536];
  // The last, partly filled read sets the stream's fail state but still delivers bytes, which
  // gcount catches. An empty file gives an empty string, not nullopt.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.append(buffer, static_cast<size_t>(file.gcount()));
    if (bytes.size() > kMaxBytes) return std::nullopt;
  }
  return bytes;
}

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL WINAPI DestroyIcon(HICON icon) {
  auto& icons = GdiTables::Get().Icons();
  IconObject* object = icons.Find(platform::HandleValue(icon));
  if (!object) return FALSE;
  // A shared icon stays in the table, yet the call still reports success.
  if (!object->shared) icons.Remove(platform::HandleValue(icon));
  return TRUE;
}

namespace {

// The icon's pixel under destination pixel (x, y) of a cx × cy drawing; an inverting
// pixel keeps alpha 0 only where no opaque pixel was averaged with it.
std::uint32_t NearestPixel(const IconObject& icon, int x, int y, int cx, int cy) {
  // Widened before multiplying so that large sizes do not overflow. The result stays inside the
  // icon: 32 wide drawn at 48, x = 47 gives column 31.
  auto sx = static_cast<int>(static_cast<long long>(x) * icon.width / cx);
  auto sy = static_cast<int>(static_cast<long long>(y) * icon.height / cy);
  return icon.pixels[static_cast<size_t>(sy) * icon.width + sx];
}

}  // namespace

BOOL WINAPI DrawIconEx(HDC handle, int x, int y, HICON icon, int cx, int cy, UINT,
                       HBRUSH background, UINT flags) {
  DeviceContext* dc = FindDC(handle);
  const IconObject* object = FindIcon(icon);
  if (!dc || !object) return FALSE;
  if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? 32 : object->width;
  if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? 32 : object->height;
  if (cx <= 0 || cy <= 0) return FALSE;
  // FillRect takes the DC's own coordinates, so this comes before the conversion to surface
  // coordinates. It also happens when neither mask nor image is asked for.
  if (background) {
    RECT area{x, y, x + cx, y + cy};
    FillRect(handle, &area, background);
  }
  if (!(flags & DI_NORMAL)) return TRUE;
  Canvas canvas(*dc);
  int left = canvas.SurfaceX(x), top = canvas.SurfaceY(y);
  // The sum is made in long long because the position plus a huge width can exceed an int.
  int right = ClampCoordinate(static_cast<long long>(left) + cx);
  int bottom = ClampCoordinate(static_cast<long long>(top) + cy);
  bool mono = dc->monochrome;
  UINT parts = flags & DI_NORMAL;
  // Sampled per destination pixel, so that a huge size costs no memory.
  canvas.ForEachSpan(RECT{left, top, right, bottom},
                     [&](std::uint32_t* row, int x0, int x1, int py) {
                       for (int px = x0; px < x1; ++px) {
                         // Sampling counts from the icon's unclipped corner, so a clipped span
                         // still shows the right part; `row` itself starts at x0.
                         std::uint32_t s = AverageArea(object->pixels.data(), object->width,
                                                       object->height, px - left, py - top, cx, cy);
                         std::uint32_t& d = row[px - x0];
                         unsigned a = s >> 24;
                         if (parts == DI_MASK) {
                           // The mask alone has no half tones: alpha from 128 up paints black,
                           // anything lower leaves the destination.
                           if (a >= 128) d = kBlackPixel;
                           continue;
                         }
                         // The image alone ignores transparency, so the inverting branch below is
                         // not reached.
                         if (parts == DI_IMAGE) a = 255;
                         if (a == 0) {
                           // (destination AND mask) XOR colour, the mask being 1 here.
                           if (object->inverts)
                             d ^= NearestPixel(*object, px - left, py - top, cx, cy) & 0xFFFFFFu;
                           continue;
                         }
                         std::uint32_t out = MixPixels(s, d, a, false);
                         d = mono ? MonochromePixel(out) : out;
                       }
                     });
  return TRUE;
}

// Makes two new bitmaps, which the caller has to delete. The colour bitmap keeps each pixel's
// alpha; the mask is black where alpha is above 0, however faint, and white elsewhere, the sense
// in which CreateIconIndirect reads it.
BOOL WINAPI GetIconInfo(HICON icon, PICONINFO info) {
  const IconObject* object = FindIcon(icon);
  if (!object || !info) return FALSE;
  HBITMAP color = NewBitmap(object->width, object->height, 32);
  HBITMAP mask = NewBitmap(object->width, object->height, 1);
  BitmapObject* color_bitmap = FindBitmap(color);
  BitmapObject* mask_bitmap = FindBitmap(mask);
  for (int y = 0; y < object->height; ++y)
    for (int x = 0; x < object->width; ++x) {
      std::uint32_t p = object->pixels[static_cast<size_t>(y) * object->width + x];
      color_bitmap->surface->row(y)[x] = p;
      mask_bitmap->surface->row(y)[x] = (p >> 24) ? kBlackPixel : kWhitePixel;
    }
  info->fIcon = object->is_icon;
  info->xHotspot = static_cast<DWORD>(object->hotspot.x);
  info->yHotspot = static_cast<DWORD>(object->hotspot.y);
  info->hbmColor = color;
  info->hbmMask = mask;
  return TRUE;
}

HICON WINAPI CreateIconIndirect(PICONINFO info) {
  if (!info) return nullptr;
  BitmapObject* mask = FindBitmap(info->hbmMask);
  BitmapObject* color = FindBitmap(info->hbmColor);
  if (!mask) return nullptr;
  int width = mask->surface->width();
  // Without a colour bitmap the mask holds two halves, one above the other: a 32 by 64 mask makes
  // a 32 by 32 icon.
  int height = color ? color->surface->height() : mask->surface->height() / 2;
  if (color && color->surface->width() != width) return nullptr;
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
  bool alpha = false;
  bool inverts = false;
  // One pixel with a nonzero top byte is enough for the bitmap's own alpha to be used and the
  // mask's pixels to be ignored.
  if (color && color->bits_pixel == 32)
    for (int y = 0; y < height && !alpha; ++y)
      for (int x = 0; x < width; ++x)
        if (color->surface->row(y)[x] >> 24) alpha = true;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Rows below the end of a mask shorter than the colour bitmap count as opaque.
      bool transparent = y < mask->surface->height() && (mask->surface->row(y)[x] & 0xFFFFFF) != 0;
      std::uint32_t p = color ? color->surface->row(y)[x] : kBlackPixel;
      if (!alpha) p = transparent ? (p & 0x00FFFFFFu) : (p | 0xFF000000u);
      // The alpha byte is already cleared here, so a nonzero value means colour under a
      // transparent mask: white inverts the screen, while black is plain transparency.
      if (!alpha && transparent && p) inverts = true;
      pixels[static_cast<size_t>(y) * width + x] = p;
    }
  return CreateIconFromPixels(
      width, height, pixels.data(), info->fIcon != FALSE,
      POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)}, false, inverts);
}
