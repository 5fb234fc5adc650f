// Small synthetic picture files for the drawing tests: BMP of any depth, ICO with PNG and
// BMP entries, PNG with alpha. Pixels are given as 0xAARRGGBB, row 0 at the top.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gdi_fixtures {

using Bytes = std::vector<unsigned char>;
using PixelAt = std::function<std::uint32_t(int x, int y)>;

// A DIB (BITMAPINFOHEADER, palette, pixels) of depth 8, 24 or 32. 8 bpp uses a palette of
// the distinct colours (at most 256). Bottom-up unless top_down.
Bytes MakeDib(int width, int height, int bits, bool top_down, const PixelAt& pixel);
// The same with a BITMAPFILEHEADER in front (a .bmp file).
Bytes MakeBmpFile(int width, int height, int bits, bool top_down, const PixelAt& pixel);
// A PNG (8-bit RGBA, or grey / palette / 16-bit when asked), optionally interlaced.
enum class PngKind { kRgba8, kGrey8, kPalette, kRgba16 };
Bytes MakePng(int width, int height, const PixelAt& pixel, PngKind kind = PngKind::kRgba8,
              bool interlaced = false);
// An icon image as an .ico stores it: a 32 bpp DIB of double height with an AND mask.
Bytes MakeIconDib(int width, int height, const PixelAt& pixel);
struct IconEntry {
  int width;
  int height;
  int bits;
  Bytes image;  // PNG or icon DIB
};
Bytes MakeIco(const std::vector<IconEntry>& entries);

bool WriteFile(const std::string& path, const Bytes& bytes);

// The fixture pictures shared by the embedded resources and the tests.
std::uint32_t Bmp8Pixel(int x, int y);     // 4 × 3, four colours by column
std::uint32_t Bmp24Pixel(int x, int y);    // 5 × 2 gradient
std::uint32_t Bmp32Pixel(int x, int y);    // 3 × 3 with alpha per row
std::uint32_t IconPngPixel(int x, int y);  // 16 × 16 red, transparent right half
std::uint32_t IconBmpPixel(int x, int y);  // 32 × 32 blue, transparent left column band

}  // namespace gdi_fixtures
