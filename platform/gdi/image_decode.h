// Decoders for the picture formats the drawing layer loads: BMP (the DIB inside a bitmap
// resource or a .bmp file), PNG (libpng) and .ico groups. Bad data gives nullopt, never a
// crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::gdi {

// Pixels as 0xAARRGGBB, row 0 at the top.
struct DecodedImage {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 32;  // of the source
  bool has_alpha = false;   // the source carried an alpha channel
  // An icon without alpha whose AND mask is 1 where its colour is not black: such a pixel
  // is kept with alpha 0 and its colour, which drawing XORs onto the destination.
  bool inverts = false;
  std::vector<std::uint32_t> pixels;
};

// A DIB: BITMAPINFOHEADER (or a later header version), colour table, pixels. 1, 4, 8, 16,
// 24 and 32 bpp, BI_RGB and BI_BITFIELDS, top-down and bottom-up. Pixels of formats without
// alpha are opaque; 32 bpp BI_RGB keeps the file's fourth byte as alpha.
std::optional<DecodedImage> DecodeDib(const unsigned char* data, size_t size);
// A .bmp file (BITMAPFILEHEADER + DIB).
std::optional<DecodedImage> DecodeBmpFile(const unsigned char* data, size_t size);
// PNG of any colour type and depth, interlaced or not, with straight alpha.
std::optional<DecodedImage> DecodePng(const unsigned char* data, size_t size);
bool LooksLikePng(const unsigned char* data, size_t size);
// An icon image as stored in .ico files and RT_ICON resources: PNG, or a DIB of double
// height holding the colour picture and below it the AND mask.
std::optional<DecodedImage> DecodeIconImage(const unsigned char* data, size_t size);

}  // namespace platform::gdi
