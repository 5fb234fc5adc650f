/*
 * Builds BMP, icon and PNG data in memory from a callback that gives the colour of each pixel, and
 * saves such data to disk. The DIB-based formats are written byte by byte through the
 * little-endian helpers and share one info header, while PNG goes through libpng. A BMP file is a
 * DIB with a file header in front, and an ICO is a directory followed by images that were encoded
 * beforehand. The callback may be asked for the same pixel several times, for palette, colours or
 * mask, so it must return the same value each time.
 */
#include "fixture_images.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include <png.h>

namespace gdi_fixtures {

namespace {

// Writes the low byte first whatever the byte order of the host; bits above the 16th are dropped.
void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

void PutInfoHeader(Bytes& b, int width, int height, int bits, unsigned colors) {
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(width));
  // A negative height wraps to its two's complement form, as the signed header field expects: -3
  // is stored as 0xFFFFFFFD.
  Put32(b, static_cast<std::uint32_t>(height));
  Put16(b, 1);
  Put16(b, static_cast<unsigned>(bits));
  Put32(b, 0);  // BI_RGB
  Put32(b, 0);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, colors);
  Put32(b, 0);
}

}  // namespace

Bytes MakeDib(int width, int height, int bits, bool top_down, const PixelAt& pixel) {
  Bytes b;
  std::vector<std::uint32_t> palette;
  std::map<std::uint32_t, int> index;
  if (bits == 8) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Alpha is masked off, so colours that differ only in alpha share one entry and the fourth
        // byte of each palette entry is zero. Entries are numbered in order of first appearance,
        // scanning from the top row.
        std::uint32_t p = pixel(x, y) & 0xFFFFFF;
        if (!index.count(p)) {
          index[p] = static_cast<int>(palette.size());
          palette.push_back(p);
        }
      }
  }
  // A negative height marks the rows as stored top first. For 24 and 32 bits the palette is empty,
  // so the colour count is 0.
  PutInfoHeader(b, width, top_down ? -height : height, bits, static_cast<unsigned>(palette.size()));
  for (std::uint32_t p : palette) Put32(b, p);
  // Each row is padded to a multiple of 4 bytes. For width 5 at 24 bits, (120 + 31) / 32 = 4
  // words, so 15 bytes of pixels take up 16.
  size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  for (int row = 0; row < height; ++row) {
    // In a bottom-up picture the first stored row is the lowest one, y = height - 1.
    int y = top_down ? row : height - 1 - row;
    Bytes line;
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = pixel(x, y);
      if (bits == 8) {
        // The index must fit in one byte; with more than 256 distinct colours it would wrap round
        // to a wrong entry.
        line.push_back(static_cast<unsigned char>(index[p & 0xFFFFFF]));
      } else {
        // Channels are stored as blue, green, red, and alpha follows only at 32 bits.
        line.push_back(static_cast<unsigned char>(p));
        line.push_back(static_cast<unsigned char>(p >> 8));
        line.push_back(static_cast<unsigned char>(p >> 16));
        if (bits == 32) line.push_back(static_cast<unsigned char>(p >> 24));
      }
    }
    line.resize(stride, 0);
    b.insert(b.end(), line.begin(), line.end());
  }
  return b;
}

Bytes MakeBmpFile(int width, int height, int bits, bool top_down, const PixelAt& pixel) {
  Bytes dib = MakeDib(width, height, bits, top_down, pixel);
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, static_cast<std::uint32_t>(14 + dib.size()));
  Put32(b, 0);
  // Reads the low 16 bits of the colour count back from offset 32 of the DIB header, because the
  // pixel offset in the file header has to skip the palette. Four colours give 14 + 40 + 16 = 70.
  unsigned colors = dib[32] | (dib[33] << 8);
  Put32(b, 14 + 40 + colors * 4);
  b.insert(b.end(), dib.begin(), dib.end());
  return b;
}

Bytes MakePng(int width, int height, const PixelAt& pixel, PngKind kind, bool interlaced) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t size) {
        // The write function is called repeatedly with pieces of the file, so each piece is
        // appended to the vector registered as the I/O pointer.
        auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + size);
      },
      nullptr);
  int color_type = PNG_COLOR_TYPE_RGBA, depth = 8;
  std::vector<std::uint32_t> palette;
  if (kind == PngKind::kGrey8) color_type = PNG_COLOR_TYPE_GRAY;
  if (kind == PngKind::kPalette) color_type = PNG_COLOR_TYPE_PALETTE;
  if (kind == PngKind::kRgba16) depth = 16;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth,
               color_type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<std::vector<unsigned char>> rows(static_cast<size_t>(height));
  if (kind == PngKind::kPalette) {
    // Colours are compared with their alpha here, unlike in the DIB palette: PLTE takes the red,
    // green and blue of an entry and tRNS the alpha at the same index.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (std::find(palette.begin(), palette.end(), pixel(x, y)) == palette.end())
          palette.push_back(pixel(x, y));
    std::vector<png_color> colors;
    std::vector<png_byte> alphas;
    for (std::uint32_t p : palette) {
      colors.push_back(png_color{static_cast<png_byte>(p >> 16), static_cast<png_byte>(p >> 8),
                                 static_cast<png_byte>(p)});
      alphas.push_back(static_cast<png_byte>(p >> 24));
    }
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  }
  for (int y = 0; y < height; ++y) {
    auto& row = rows[static_cast<size_t>(y)];
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = pixel(x, y);
      auto r = static_cast<unsigned char>(p >> 16), g = static_cast<unsigned char>(p >> 8),
           b = static_cast<unsigned char>(p), a = static_cast<unsigned char>(p >> 24);
      switch (kind) {
        case PngKind::kRgba8:
          row.insert(row.end(), {r, g, b, a});
          break;
        case PngKind::kRgba16:
          // Doubling a byte scales 8 bits to 16 exactly, 0x80 becoming 0x8080 and 0xFF becoming
          // 0xFFFF, and makes the byte order of the sample irrelevant.
          row.insert(row.end(), {r, r, g, g, b, b, a, a});
          break;
        case PngKind::kGrey8:
          // Only red is kept, so a picture survives this layout unchanged only if it is grey and
          // opaque.
          row.push_back(r);
          break;
        case PngKind::kPalette:
          row.push_back(static_cast<unsigned char>(std::find(palette.begin(), palette.end(), p) -
                                                   palette.begin()));
          break;
      }
    }
  }
  std::vector<png_bytep> pointers;
  pointers.reserve(rows.size());
  // libpng gets bare pointers into the rows, so rows must be neither resized nor destroyed before
  // png_write_png returns. That call also makes the Adam7 passes itself, so the rows are the same
  // with or without interlacing.
  for (auto& row : rows) pointers.push_back(row.data());
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes MakeIconDib(int width, int height, const PixelAt& pixel) {
  Bytes b;
  // The header counts the colour rows and the mask rows together, hence twice the visible height.
  PutInfoHeader(b, width, height * 2, 32, 0);
  for (int row = 0; row < height; ++row) {
    int y = height - 1 - row;
    for (int x = 0; x < width; ++x) Put32(b, pixel(x, y));
  }
  // The mask has one bit per pixel, with rows padded to 4 bytes: width 8 takes 4 bytes, width 33
  // takes 8.
  size_t mask_stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  for (int row = 0; row < height; ++row) {
    int y = height - 1 - row;
    Bytes line(mask_stride, 0);
    // A set bit means transparent, and only alpha 0 sets it. The leftmost pixel is the highest
    // bit: x = 10 sets 0x20 in byte 1.
    for (int x = 0; x < width; ++x)
      if ((pixel(x, y) >> 24) == 0)
        line[static_cast<size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    b.insert(b.end(), line.begin(), line.end());
  }
  return b;
}

Bytes MakeIco(const std::vector<IconEntry>& entries) {
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, static_cast<unsigned>(entries.size()));
  // Image data begins after the 6-byte header and 16 bytes per entry, so with two entries the
  // first image is at 38. The images must be appended in the same order as the entries for the
  // offsets to hold.
  auto offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
  for (const IconEntry& e : entries) {
    // The size field is one byte, in which 0 stands for 256.
    b.push_back(static_cast<unsigned char>(e.width >= 256 ? 0 : e.width));
    b.push_back(static_cast<unsigned char>(e.height >= 256 ? 0 : e.height));
    b.push_back(0);
    b.push_back(0);
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(e.bits));
    Put32(b, static_cast<std::uint32_t>(e.image.size()));
    Put32(b, offset);
    offset += static_cast<std::uint32_t>(e.image.size());
  }
  for (const IconEntry& e : entries) b.insert(b.end(), e.image.begin(), e.image.end());
  return b;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a short write, and a failing close counts as failure because
  // buffered data may only reach the disk then.
  return std::fclose(file) == 0 && ok;
}

std::uint32_t Bmp8Pixel(int x, int) {
  static const std::uint32_t kColumns[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u};
  return kColumns[x % 4];
}
// Valid while x * 50 and y * 100 stay below 256, that is x up to 5 and y up to 2; larger values
// would spill into the next channel. Pixel (4, 1) is 0xFFC86420.
std::uint32_t Bmp24Pixel(int x, int y) {
  return 0xFF000000u | static_cast<std::uint32_t>(x * 50) << 16 |
         static_cast<std::uint32_t>(y * 100) << 8 | 0x20;
}
// The table has three entries, so y must be 0 to 2.
std::uint32_t Bmp32Pixel(int x, int y) {
  static const std::uint32_t kAlpha[3] = {0xFF, 0x80, 0x00};
  return kAlpha[y] << 24 | static_cast<std::uint32_t>(0x10 + x) << 16 | 0x2000 | 0x30;
}
std::uint32_t IconPngPixel(int x, int) {
  return x < 8 ? 0xFFFF0000u : 0x00000000u;
}
std::uint32_t IconBmpPixel(int x, int) {
  return x < 4 ? 0x00000000u : 0xFF0000FFu;
}

}  // namespace gdi_fixtures
