// A 32 bpp top-down DIB section selected into a memory DC, for reading drawn pixels.
#pragma once

#include <cstdint>
#include <string>

#include <win32/windows.h>

#include "tests/support/memory_canvas.h"

class TestCanvas {
 public:
  TestCanvas(int width, int height, COLORREF fill = 0x000000);

  HDC dc() const { return surface_.dc(); }
  int width() const { return surface_.width(); }
  int height() const { return surface_.height(); }
  // The pixel as 0xRRGGBB (alpha dropped).
  std::uint32_t Rgb(int x, int y) const;
  void Fill(COLORREF colour);
  // How many pixels of `area` (0xRRGGBB) satisfy the predicate.
  template <typename Predicate>
  int CountPixels(RECT area, Predicate predicate) const {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) count += predicate(Rgb(x, y)) ? 1 : 0;
    }
    return count;
  }

 private:
  testsupport::MemoryCanvas surface_;
};

// 0xRRGGBB of a COLORREF (which keeps red in the low byte).
constexpr std::uint32_t RgbOf(COLORREF colour) {
  return ((colour & 0xff) << 16) | (colour & 0xff00) | ((colour >> 16) & 0xff);
}

// "#RRGGBB" for failure messages.
std::string HexRgb(std::uint32_t rgb);
