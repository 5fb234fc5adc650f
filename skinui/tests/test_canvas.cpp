/*
 * Fills and samples the 32-bit pixels of a memory surface directly, so that drawn colours can be
 * compared as plain 0xRRGGBB numbers.
 */
#include "test_canvas.h"

#include <cstdio>

TestCanvas::TestCanvas(int width, int height, COLORREF fill) : surface_(width, height) {
  Fill(fill);
}

std::uint32_t TestCanvas::Rgb(int x, int y) const {
  if (surface_.bits() == nullptr || x < 0 || y < 0 || x >= width() || y >= height()) {
    // The top byte is set, so this never equals a real pixel, which is masked to 24 bits.
    return 0xDEADBEEF;
  }
  return surface_.Pixel(x, y) & 0xFFFFFF;
}

void TestCanvas::Fill(COLORREF colour) {
  std::uint32_t* bits = surface_.bits();
  for (int i = 0; bits != nullptr && i < width() * height(); ++i) {
    bits[i] = 0xFF000000u | RgbOf(colour);
  }
}

std::string HexRgb(std::uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof(text), "#%06X", rgb & 0xFFFFFF);
  return text;
}
