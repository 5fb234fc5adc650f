// Bitmaps: creation, DIB sections and bitmaps from decoded pictures.
#include <algorithm>
#include <cstring>

#include "gdi/bitmap_store.h"
#include "gdi/objects.h"

namespace platform::gdi {

// Bitmaps larger than this many pixels (1 GiB of memory) are refused.
constexpr long long kMaxBitmapPixels = 256ll * 1024 * 1024;

// The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass. A 16384 by
// 16384 bitmap meets the limit exactly and is allowed.
bool BitmapSizeAllowed(int width, int height) {
  return width > 0 && height > 0 && static_cast<long long>(width) * height <= kMaxBitmapPixels;
}

// Takes the size as given, so the public creation functions check it first. The depth is only
// recorded: even a monochrome bitmap stores 32-bit pixels.
HBITMAP NewBitmap(int width, int height, int bits_pixel) {
  auto bitmap = std::make_unique<BitmapObject>();
  bitmap->surface = std::make_shared<Surface>(width, height);
  bitmap->bits_pixel = bits_pixel;
  bitmap->monochrome = bits_pixel == 1;
  return static_cast<HBITMAP>(GdiTables::Get().Add(std::move(bitmap)));
}

HBITMAP BitmapFromImage(const DecodedImage& image) {
  HBITMAP handle = NewBitmap(image.width, image.height, image.bits_per_pixel);
  // NewBitmap has moved the object into the handle table, so it is looked up again to fill its
  // rows.
  BitmapObject* bitmap = FindBitmap(handle);
  for (int y = 0; y < image.height; ++y) {
    std::uint32_t* row = bitmap->surface->row(y);
    const std::uint32_t* in = image.pixels.data() + static_cast<size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x)
      row[x] = bitmap->monochrome ? MonochromePixel(in[x]) : in[x];
  }
  return handle;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HBITMAP WINAPI CreateCompatibleBitmap(HDC handle, int width, int height) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || width < 0 || height < 0) return nullptr;
  // Must come before the size check, which refuses zero. An empty request yields a 1 by 1
  // monochrome bitmap, as on Win32.
  if (width == 0 || height == 0) return NewBitmap(1, 1, 1);
  if (!BitmapSizeAllowed(width, height)) return nullptr;
  // A memory DC still holding its default bitmap is monochrome, as on Win32.
  return NewBitmap(width, height, dc->monochrome ? 1 : 32);
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel,
                            const void* bits) {
  if (!BitmapSizeAllowed(width, height) || planes != 1) return nullptr;
  if (bits_per_pixel != 1 && bits_per_pixel != 24 && bits_per_pixel != 32) return nullptr;
  HBITMAP handle = NewBitmap(width, height, static_cast<int>(bits_per_pixel));
  if (!bits) return handle;
  BitmapObject* bitmap = FindBitmap(handle);
  const auto* in = static_cast<const unsigned char*>(bits);
  // Device-dependent rows are padded to 16 bits.
  size_t stride = ((static_cast<size_t>(width) * bits_per_pixel + 15) / 16) * 2;
  for (int y = 0; y < height; ++y) {
    // A 24-bit row of 3 pixels has 72 bits, so the stride is (72 + 15) / 16 * 2 = 10 bytes: 9 of
    // colour and 1 of padding.
    const unsigned char* row = in + stride * static_cast<size_t>(y);
    std::uint32_t* out = bitmap->surface->row(y);
    for (int x = 0; x < width; ++x) {
      // One-bit rows keep the leftmost pixel in the highest bit: x = 10 reads byte 1 shifted right
      // by 5. 24-bit pixels are stored blue, green, red and become opaque; 32-bit pixels keep
      // their top byte.
      if (bits_per_pixel == 1)
        out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? kWhitePixel : kBlackPixel;
      else if (bits_per_pixel == 24)
        out[x] = 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) |
                 row[3 * static_cast<size_t>(x)];
      else
        std::memcpy(&out[x], row + 4 * static_cast<size_t>(x), 4);
    }
  }
  return handle;
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits,
                                HANDLE section, DWORD) {
  // Cleared before any check, so a failed call leaves the caller with null.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biBitCount != 32 ||
      (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS))
    return nullptr;
  int width = header.biWidth;
  // A negative height means top-down rows; its size is the row count.
  int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  if (!BitmapSizeAllowed(width, height)) return nullptr;
  auto bitmap = std::make_unique<BitmapObject>();
  size_t count = static_cast<size_t>(width) * height;
  bitmap->dib_memory = std::make_unique<std::uint32_t[]>(count);
  std::memset(bitmap->dib_memory.get(), 0, count * 4);
  bitmap->bottom_up = header.biHeight > 0;
  std::uint32_t* top = bitmap->dib_memory.get();
  int stride = width * 4;
  // Makes surface row 0 the top of the picture although memory starts with the bottom row. For 4
  // by 3 pixels, top starts 8 pixels in and the stride is -16 bytes, so row 2 lands at the start
  // of memory.
  if (bitmap->bottom_up) {
    top += static_cast<size_t>(height - 1) * width;
    stride = -stride;
  }
  bitmap->surface = std::make_shared<Surface>(width, height, top, stride);
  bitmap->bits_pixel = 32;
  // The caller gets the start of the memory the surface draws on, not a copy. The bitmap owns it,
  // so the pointer lasts only as long as the bitmap.
  if (bits) *bits = bitmap->dib_memory.get();
  return static_cast<HBITMAP>(GdiTables::Get().Add(std::move(bitmap)));
}
