// Writers for the image formats the program carries: BMP (24 bpp, or 8 bpp with a palette),
// PNG (RGBA) and ICO (PNG entries).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace images {

// Straight-alpha RGBA picture, row 0 at the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgba;  // 0xAARRGGBB

  Picture(int w, int h, std::uint32_t fill = 0)
      : width(w), height(h), rgba(static_cast<std::size_t>(w) * h, fill) {}
  std::uint32_t& at(int x, int y) { return rgba[y * width + x]; }
  std::uint32_t at(int x, int y) const { return rgba[y * width + x]; }
};

bool WriteBmp24(const std::string& path, const Picture& picture);
// Every distinct colour of the picture becomes a palette entry (at most 256).
bool WriteBmp8(const std::string& path, const Picture& picture);
std::vector<std::uint8_t> EncodePng(const Picture& picture);
bool WritePng(const std::string& path, const Picture& picture);
bool WriteIco(const std::string& path, const std::vector<Picture>& sizes);

}  // namespace images
