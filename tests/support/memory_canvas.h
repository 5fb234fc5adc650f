// A memory DC with a 32 bpp top-down DIB section of its own selected into it: a surface to
// draw on and read back pixel by pixel, for tests and benchmarks of drawing code.
#pragma once

#include <cstddef>
#include <cstdint>

#include <win32/windows.h>

namespace testsupport {

class MemoryCanvas {
 public:
  MemoryCanvas(int width, int height);
  ~MemoryCanvas();
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The pixels, row by row from the top, as 0xAARRGGBB.
  std::uint32_t* bits() const { return bits_; }
  std::uint32_t& Pixel(int x, int y) const {
    return bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(x)];
  }

 private:
  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

}  // namespace testsupport
