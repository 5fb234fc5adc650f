// An icon image without alpha as a resource holds it, for checks of the AND and XOR masks:
// BITMAPINFOHEADER of twice the height, one row of 32 bpp colours whose fourth byte is 0,
// then the 1 bpp AND mask. Plain C++, so that the Windows build of the checks uses it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdi_fixtures {

inline std::vector<unsigned char> MaskedIconDib(const std::vector<std::uint32_t>& rgb,
                                                const std::vector<bool>& mask) {
  const std::size_t width = rgb.size();
  std::vector<unsigned char> b;
  auto put = [&b](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) b.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  put(40, 4);
  put(static_cast<std::uint32_t>(width), 4);
  put(2, 4);  // one row of colour, one of mask
  put(1, 2);
  put(32, 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  for (std::uint32_t colour : rgb) put(colour & 0xFFFFFFu, 4);
  std::vector<unsigned char> row((width + 31) / 32 * 4, 0);
  for (std::size_t x = 0; x < width && x < mask.size(); ++x)
    if (mask[x]) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
  b.insert(b.end(), row.begin(), row.end());
  return b;
}

}  // namespace gdi_fixtures
