// A memory DC over a 32 bpp top-down DIB section, for reading back what drawing did.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <win32/windows.h>

#include "tests/support/memory_canvas.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/wide_text.h"

namespace gdi_test {

class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : surface_(width, height) {
    Fill(fill);
  }

  HDC dc() const { return surface_.dc(); }
  HBITMAP bitmap() const { return surface_.bitmap(); }
  int width() const { return surface_.width(); }
  int height() const { return surface_.height(); }
  // The pixel as COLORREF (alpha dropped).
  COLORREF At(int x, int y) const {
    std::uint32_t p = surface_.Pixel(x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  std::uint32_t Raw(int x, int y) const { return surface_.Pixel(x, y); }
  void SetRaw(int x, int y, std::uint32_t p) { surface_.Pixel(x, y) = p; }
  void Fill(COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{0, 0, width(), height()};
    FillRect(dc(), &all, brush);
    DeleteObject(brush);
  }
  // Count of pixels in the rectangle that differ from `color`.
  int CountNot(COLORREF color, RECT r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (At(x, y) != color) ++n;
    return n;
  }
  int CountNot(COLORREF color) const { return CountNot(color, RECT{0, 0, width(), height()}); }
  // Bounding box of pixels differing from `color` (empty when none).
  RECT InkBox(COLORREF color) const {
    RECT box{width(), height(), 0, 0};
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        if (At(x, y) != color) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    if (box.right == 0) box = RECT{0, 0, 0, 0};
    return box;
  }

 private:
  testsupport::MemoryCanvas surface_;
};

// A private temporary folder for files a test writes; HOME and XDG point into it.
class TempDir {
 public:
  TempDir() : folder_("gdi_test"), path_(folder_.path().string()) {
    setenv("HOME", path_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (path_ + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (path_ + "/data").c_str(), 1);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  static std::u16string Wide(const std::string& ascii) { return testsupport::Wide(ascii); }

 private:
  testsupport::TemporaryFolder folder_;
  std::string path_;
};

}  // namespace gdi_test
