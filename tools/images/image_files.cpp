/*
 * Encodes pictures as BMP, PNG or ICO. Each writer builds the complete file in a byte vector and
 * only then calls WriteFile, so a picture that cannot be encoded leaves an existing file at that
 * path untouched. Pixels are taken as 0xAARRGGBB; the BMP writers drop the alpha byte, while PNG
 * keeps it. EncodePng serves both WritePng and WriteIco and reports failure as an empty vector,
 * which its callers must check.
 */
#include "image_files.h"

#include <png.h>

#include <cstdio>
#include <map>

namespace images {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(v & 0xff);
  out.push_back((v >> 8) & 0xff);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the expression so that the file is closed even after a short write; it
  // also flushes, so its failure means lost data.
  return std::fclose(file) == 0 && ok;
}

// File header + BITMAPINFOHEADER for a bottom-up bitmap.
std::vector<std::uint8_t> BmpHeaders(const Picture& p, int bits, int palette_entries,
                                     std::uint32_t row_bytes) {
  // Pixels start after both headers and the palette: 16 colours give 14 + 40 + 64 = 118.
  std::uint32_t header_bytes = 14 + 40 + palette_entries * 4;
  std::uint32_t image_bytes = row_bytes * p.height;
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, header_bytes + image_bytes);
  Put32(out, 0);
  Put32(out, header_bytes);
  Put32(out, 40);
  Put32(out, p.width);
  // A positive height means the bottom row is stored first, which is why the BMP writers loop from
  // the last row up.
  Put32(out, p.height);
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, 0);  // BI_RGB
  Put32(out, image_bytes);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, palette_entries);
  Put32(out, 0);
  return out;
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  // The I/O pointer is the vector that EncodePng registered, so libpng's output is collected in
  // memory.
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

}  // namespace

bool WriteBmp24(const std::string& path, const Picture& p) {
  // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and gets 16.
  std::uint32_t row_bytes = (p.width * 3 + 3) & ~3u;
  std::vector<std::uint8_t> out = BmpHeaders(p, 24, 0, row_bytes);
  for (int y = p.height - 1; y >= 0; --y) {
    std::uint32_t written = 0;
    for (int x = 0; x < p.width; ++x, written += 3) {
      std::uint32_t c = p.at(x, y);
      out.push_back(c & 0xff);
      out.push_back((c >> 8) & 0xff);
      out.push_back((c >> 16) & 0xff);
    }
    for (; written < row_bytes; ++written) out.push_back(0);
  }
  return WriteFile(path, out);
}

bool WriteBmp8(const std::string& path, const Picture& p) {
  std::map<std::uint32_t, int> index;
  std::vector<std::uint32_t> palette;
  for (std::uint32_t c : p.rgba) {
    std::uint32_t rgb = c & 0xffffff;
    // emplace inserts only a colour not seen before, so the stored index equals the colour's
    // position in palette. Colours that differ only in alpha share one entry.
    if (index.emplace(rgb, static_cast<int>(palette.size())).second) palette.push_back(rgb);
  }
  // An 8-bit index reaches 256 entries; a picture with more colours is refused, not reduced.
  if (palette.size() > 256) return false;
  std::uint32_t row_bytes = (p.width + 3) & ~3u;
  std::vector<std::uint8_t> out = BmpHeaders(p, 8, static_cast<int>(palette.size()), row_bytes);
  for (std::uint32_t rgb : palette) Put32(out, rgb);  // B, G, R, 0
  for (int y = p.height - 1; y >= 0; --y) {
    std::uint32_t written = 0;
    // Masked as when the palette was built, or the lookup would miss and add a new entry with
    // index 0.
    for (int x = 0; x < p.width; ++x, ++written) out.push_back(index[p.at(x, y) & 0xffffff]);
    for (; written < row_bytes; ++written) out.push_back(0);
  }
  return WriteFile(path, out);
}

std::vector<std::uint8_t> EncodePng(const Picture& p) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // info is null when either creation failed, and the destroy call accepts a null png, so one
  // branch covers both.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(p.width) * p.height * 4);
  for (int i = 0; i < p.width * p.height; ++i) {
    std::uint32_t c = p.rgba[i];
    // PNG wants R, G, B, A in byte order: 0x80FF0000 becomes FF 00 00 80.
    rows[i * 4 + 0] = (c >> 16) & 0xff;
    rows[i * 4 + 1] = (c >> 8) & 0xff;
    rows[i * 4 + 2] = c & 0xff;
    rows[i * 4 + 3] = (c >> 24) & 0xff;
  }
  // libpng reports errors by jumping back here. Both vectors are constructed before this point, so
  // the jump does not skip their destructors.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWrite, nullptr);
  png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < p.height; ++y)
    png_write_row(png, &rows[static_cast<std::size_t>(y) * p.width * 4]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool WritePng(const std::string& path, const Picture& p) {
  std::vector<std::uint8_t> bytes = EncodePng(p);
  return !bytes.empty() && WriteFile(path, bytes);
}

bool WriteIco(const std::string& path, const std::vector<Picture>& sizes) {
  std::vector<std::vector<std::uint8_t>> encoded;
  encoded.reserve(sizes.size());
  // Encoded up front because the directory, which comes first in the file, states each image's
  // size and offset.
  for (const Picture& p : sizes) encoded.push_back(EncodePng(p));
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);  // icon
  Put16(out, static_cast<std::uint32_t>(sizes.size()));
  // The first image follows the directory: with two images it starts at 6 + 32 = 38.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (encoded[i].empty()) return false;
    // The size fields are one byte each, and the icon format uses 0 for 256.
    out.push_back(sizes[i].width >= 256 ? 0 : sizes[i].width);
    out.push_back(sizes[i].height >= 256 ? 0 : sizes[i].height);
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, static_cast<std::uint32_t>(encoded[i].size()));
    Put32(out, offset);
    // Offsets add up in the order in which the images are appended below, so both loops must keep
    // the same order.
    offset += static_cast<std::uint32_t>(encoded[i].size());
  }
  for (const auto& bytes : encoded) out.insert(out.end(), bytes.begin(), bytes.end());
  return WriteFile(path, out);
}

}  // namespace images
