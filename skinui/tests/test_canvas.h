// A 32 bpp top-down DIB section selected into a memory DC, for reading drawn pixels.
#pragma once

#include <cstdint>
#include <string>

#include <win32/windows.h>

class TestCanvas {
 public:
  TestCanvas(int width, int height, COLORREF fill = 0x000000);
  ~TestCanvas();
  TestCanvas(const TestCanvas&) = delete;
  TestCanvas& operator=(const TestCanvas&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The pixel as 0xRRGGBB (alpha dropped).
  std::uint32_t Rgb(int x, int y) const;
  void Fill(COLORREF colour);

 private:
  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

// 0xRRGGBB of a COLORREF (which keeps red in the low byte).
constexpr std::uint32_t RgbOf(COLORREF colour) {
  return ((colour & 0xff) << 16) | (colour & 0xff00) | ((colour >> 16) & 0xff);
}

// "#RRGGBB" for failure messages.
std::string HexRgb(std::uint32_t rgb);
